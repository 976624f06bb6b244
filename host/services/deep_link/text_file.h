#pragma once

#include "src/error.h"

#include <string>

namespace pirm {

// The file's bytes; a file that does not exist reads as empty.
Result<std::string> read_text_file(const std::string& path);

// Replaces dir/name with content in one step (a temporary file renamed over it), creating
// the folder and its parents when missing.
Result<> write_text_file(const std::string& dir, const std::string& name, const std::string& content);

} // namespace pirm
