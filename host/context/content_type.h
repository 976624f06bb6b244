#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pirm {

// The type named by the leading bytes: binary formats by their fixed signatures, and HTML, XML
// and shell scripts by their beginning after leading white space. Nothing when none matches.
std::optional<std::string_view> sniff_content_type(std::string_view bytes);

// The type of a path by the text after its last "." (letter case counts; a path without a "."
// is looked up whole). Unknown extensions give "text/html".
std::string_view content_type_for_extension(std::string_view path);

// What a served file is labelled: an ".svg" path by its extension, anything else by its bytes,
// falling back to the extension when the bytes say nothing or only "text/plain".
std::string content_type_of(std::string_view path, std::string_view bytes);

} // namespace pirm
