/*
 * Picks the content type of a served file. content_type_of sends an ".svg" path straight to the
 * extension table; for other paths the binary signatures are checked first, then the text
 * beginnings, and the extension table settles what the bytes leave open. In each table the first
 * match wins, and the answer depends on nothing but the path and the bytes.
 */
#include "context/content_type.h"

#include <array>
#include <cctype>
#include <utility>

namespace pirm {
namespace {

// The bytes must stand exactly at the offset: "WEBP" at 8 needs a file of at least 12 bytes.
struct Signature {
    std::size_t offset;
    std::string_view bytes;
    std::string_view type;
};

using namespace std::string_view_literals;

// The sv suffix keeps the zero bytes; read as a plain C string, the icon signature would be empty
// and match every file that reaches it. The WebAssembly literal is split so that "\x00" does not
// take the "a" as another hex digit.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"sv},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{8, "WEBP"sv, "image/webp"sv},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "PK\x03\x04"sv, "application/zip"sv},
    Signature{0, "\x1F\x8B\x08"sv, "application/gzip"sv},
    Signature{0,
        "\x00"
        "asm"sv,
        "application/wasm"sv},
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
    Signature{0, "OggS"sv, "audio/ogg"sv},
    Signature{0, "ID3"sv, "audio/mpeg"sv},
    Signature{4, "ftyp"sv, "video/mp4"sv},
};

// Beginnings of an HTML document, compared without regard to letter case and only when a ">"
// or a blank follows them.
constexpr std::array kHtmlOpenings{
    "<!doctype html"sv,
    "<html"sv,
    "<head"sv,
    "<script"sv,
    "<iframe"sv,
    "<h1"sv,
    "<div"sv,
    "<font"sv,
    "<table"sv,
    "<a"sv,
    "<style"sv,
    "<title"sv,
    "<b"sv,
    "<body"sv,
    "<br"sv,
    "<p"sv,
    "<!--"sv,
};

// Only the text is lowered, so the prefix must already be in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::optional<std::string_view> sniff_text(std::string_view bytes)
{
    std::size_t start = 0;
    while (start < bytes.size() && is_blank(bytes[start]))
        ++start;
    std::string_view text = bytes.substr(start);
    for (std::string_view opening : kHtmlOpenings) {
        // The character after the opening keeps short names from matching longer ones: "<body>"
        // fails "<b" and goes on to its own entry, and "<pre>" does not pass as "<p". A text that
        // ends right after the opening does not match either.
        if (starts_with_ignoring_case(text, opening) && text.size() > opening.size()
            && (text[opening.size()] == '>' || is_blank(text[opening.size()])))
            return "text/html"sv;
    }
    if (text.starts_with("<?xml"))
        return "text/xml"sv;
    if (text.starts_with("#!"))
        return "text/x-shellscript"sv;
    return std::nullopt;
}

// The size must equal the number of rows. With fewer rows the rest would be empty pairs, and a
// path ending in "." would match one and get an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kExtensions{{
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

} // namespace

std::optional<std::string_view> sniff_content_type(std::string_view bytes)
{
    for (const Signature& signature : kSignatures) {
        // The length is checked first because substr throws when the offset lies beyond the end.
        if (bytes.size() >= signature.offset + signature.bytes.size()
            && bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes)
            return signature.type;
    }
    return sniff_text(bytes);
}

std::string_view content_type_for_extension(std::string_view path)
{
    // "app.min.js" gives "js"; the search covers the whole path, so "a.b/c" gives "b/c", which no
    // row names.
    std::size_t dot = path.rfind('.');
    std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    for (const auto& [name, type] : kExtensions) {
        if (name == extension)
            return type;
    }
    return "text/html";
}

std::string content_type_of(std::string_view path, std::string_view bytes)
{
    // An SVG file may begin with "<?xml", which the sniffing would label "text/xml", so here the
    // path decides before the bytes are read.
    if (path.ends_with(".svg"))
        return std::string(content_type_for_extension(path));
    std::optional<std::string_view> sniffed = sniff_content_type(bytes);
    // A style sheet has no telling first bytes, so "app.css" gets "text/css" from the table here.
    if (!sniffed || *sniffed == "text/plain")
        return std::string(content_type_for_extension(path));
    return std::string(*sniffed);
}

} // namespace pirm
