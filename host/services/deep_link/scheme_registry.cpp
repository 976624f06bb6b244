/*
 * Builds the registry values that point a URL scheme at an executable, without writing them. The
 * path first loses its extended-length prefix, but only when what follows passes the drive, length
 * and name checks. A path that fails one of them is used unchanged.
 */
#include "services/deep_link/scheme_registry.h"

#include "services/single_instance/utf8_lossy.h"

#include <array>

namespace pirm {

namespace {

constexpr std::u32string_view extended_prefix = U"\\\\?\\";
constexpr std::size_t max_path_length = 260;
constexpr std::size_t max_name_length = 255;

bool is_forbidden_in_name(char32_t c)
{
    return c < 0x20 || c == U'<' || c == U'>' || c == U':' || c == U'"' || c == U'/' || c == U'\\'
        || c == U'|' || c == U'?' || c == U'*';
}

char32_t ascii_upper(char32_t c)
{
    return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c;
}

// CON, PRN, AUX, NUL, COM0-9 and LPT0-9 (with the superscript digits too) name devices, with
// or without an extension and trailing blanks.
bool is_reserved_device_name(std::u32string_view name)
{
    // Only the part before the first dot counts: "nul.tar.gz" is cut to "nul", and "COM1 .txt" to
    // "COM1" once its blank is gone.
    name = name.substr(0, name.find(U'.'));
    while (!name.empty() && name.back() == U' ')
        name.remove_suffix(1);
    std::u32string upper;
    for (const char32_t c : name)
        upper += ascii_upper(c);
    for (const auto device : {U"CON", U"PRN", U"AUX", U"NUL"}) {
        if (upper == device)
            return true;
    }
    // The length must be exactly four, so "COM10" is an ordinary name.
    if (upper.size() != 4 || (upper.substr(0, 3) != U"COM" && upper.substr(0, 3) != U"LPT"))
        return false;
    const char32_t digit = upper[3];
    return (digit >= U'0' && digit <= U'9') || digit == U'\u00B9' || digit == U'\u00B2' || digit == U'\u00B3';
}

bool is_valid_name(std::u32string_view name)
{
    if (name.empty() || name.size() > max_name_length)
        return false;
    // Windows strips trailing dots and blanks from paths without the prefix, so such a name would
    // then mean another file. This also refuses "." and "..".
    if (name.back() == U'.' || name.back() == U' ')
        return false;
    for (const char32_t c : name) {
        if (is_forbidden_in_name(c))
            return false;
    }
    return !is_reserved_device_name(name);
}

// Windows counts path lengths in UTF-16 units.
std::size_t utf16_length(std::u32string_view text)
{
    std::size_t length = 0;
    // A character above U+FFFF takes a surrogate pair.
    for (const char32_t c : text)
        length += c > 0xFFFF ? 2 : 1;
    return length;
}

// "X:\" followed by valid names separated by single backslashes; a trailing backslash is allowed.
bool is_ordinary_drive_path(std::u32string_view path)
{
    if (path.size() < 3 || ascii_upper(path[0]) < U'A' || ascii_upper(path[0]) > U'Z' || path[1] != U':'
        || path[2] != U'\\')
        return false;
    if (utf16_length(path) > max_path_length)
        return false;
    std::u32string_view rest = path.substr(3);
    // "C:\" leaves nothing to check and passes. A doubled backslash yields an empty name, which
    // is_valid_name refuses.
    while (!rest.empty()) {
        const auto slash = rest.find(U'\\');
        if (!is_valid_name(rest.substr(0, slash)))
            return false;
        if (slash == std::u32string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

} // namespace

// For \\?\C:\my app\x.exe the icon is C:\my app\x.exe,0 and the command is "C:\my app\x.exe" "%1".
// The quotes keep a path or URL with blanks one argument.
std::vector<RegistryValue> scheme_registry_values(
    std::string_view identifier, std::string_view scheme, std::string_view executable)
{
    const std::string key = "Software\\Classes\\" + std::string(scheme);
    const std::string exe = registry_executable_path(executable);
    return {
        {key, "", "URL:" + std::string(identifier) + " protocol"},
        {key, "URL Protocol", ""},
        {key + "\\DefaultIcon", "", exe + ",0"},
        {key + "\\shell\\open\\command", "", "\"" + exe + "\" \"%1\""},
    };
}

std::string registry_executable_path(std::string_view path)
{
    const std::u32string text = decode_utf8_lossy(path);
    const std::u32string_view view(text);
    if (view.substr(0, extended_prefix.size()) != extended_prefix)
        return std::string(path);
    // A network path such as \\?\UNC\server\share has no drive letter after the prefix, so it
    // keeps the prefix.
    if (!is_ordinary_drive_path(view.substr(extended_prefix.size())))
        return std::string(path);
    // The prefix is ASCII, so its length in characters is also its length in bytes, and the
    // original bytes can be cut directly.
    return std::string(path.substr(extended_prefix.size()));
}

} // namespace pirm
