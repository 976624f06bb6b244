#include "services/fs/fs_scope.h"

#include "src/wildcard.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

namespace pirm {
namespace {

namespace fs = std::filesystem;

// Linux allows 40 links on the way to one file; more means a loop.
constexpr int max_links = 40;

std::deque<std::string> segments(const fs::path& path)
{
    std::deque<std::string> parts;
    for (const fs::path& part : path.relative_path())
        parts.push_back(part.string());
    return parts;
}

fs::path join(const std::vector<std::string>& parts)
{
    fs::path path("/");
    for (const std::string& part : parts)
        path /= part;
    return path;
}

} // namespace

Result<fs::path> resolve_links(const fs::path& path)
{
    if (!path.is_absolute())
        return fail("path must be absolute: " + path.string());
    std::vector<std::string> resolved;
    std::deque<std::string> pending = segments(path);
    int links = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!resolved.empty())
                resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
        // Every segment is looked at, also below one that does not exist: "missing/.." leads
        // back to folders whose links count.
        std::error_code error;
        fs::file_status status = fs::symlink_status(join(resolved), error);
        if (status.type() == fs::file_type::not_found)
            continue;
        if (error)
            return fail("cannot read " + join(resolved).string() + ": " + error.message());
        if (status.type() != fs::file_type::symlink)
            continue;
        if (++links > max_links)
            return fail("too many symbolic links: " + path.string());
        fs::path target = fs::read_symlink(join(resolved), error);
        if (error)
            return fail("cannot read " + join(resolved).string() + ": " + error.message());
        resolved.pop_back();
        if (target.is_absolute())
            resolved.clear();
        std::deque<std::string> more = segments(target);
        pending.insert(pending.begin(), more.begin(), more.end());
    }
    return join(resolved);
}

FsScope::FsScope(Scope scope, const Folders& folders)
    : scope_(std::move(scope))
    , variables_{{"$DOWNLOAD", folders.downloads}}
{
}

Result<fs::path> FsScope::admit(const fs::path& path) const
{
    auto real = resolve_links(path);
    if (!real)
        return real;
    if (!covers(*real))
        return fail("forbidden path: " + path.string());
    return real;
}

bool FsScope::covers(const fs::path& real_path) const
{
    const std::string text = real_path.string();
    if (is_hidden(text))
        return false;
    auto matches_text = [&](const Json& value) { return matches(value, text); };
    return std::none_of(scope_.deny.begin(), scope_.deny.end(), matches_text)
        && std::any_of(scope_.allow.begin(), scope_.allow.end(), matches_text);
}

bool FsScope::is_root(const fs::path& real_path) const
{
    return std::any_of(variables_.begin(), variables_.end(), [&](const auto& variable) {
        if (variable.second.empty())
            return false;
        auto folder = resolve_links(variable.second);
        return folder && *folder == real_path;
    });
}

// Only the segments below a folder variable's folder count: the folder itself may lie inside a
// hidden one (~/.local/dl) by the user's choice. A real location holds no "." or ".." segment,
// so every "/." begins a hidden name.
bool FsScope::is_hidden(const std::string& real_path) const
{
    std::string_view below = real_path;
    for (const auto& variable : variables_) {
        if (variable.second.empty())
            continue;
        auto folder = resolve_links(variable.second);
        if (!folder)
            continue;
        const std::string prefix = folder->string();
        if (below == prefix) {
            below = {};
            break;
        }
        if (below.starts_with(prefix) && (prefix.ends_with('/') || below[prefix.size()] == '/')) {
            below.remove_prefix(prefix.ends_with('/') ? prefix.size() - 1 : prefix.size());
            break;
        }
    }
    return below.find("/.") != std::string_view::npos;
}

// A folder variable is replaced by the folder's real location taken as plain text, so a "*"
// in a folder's name stays a "*"; the rest of the pattern is matched after it.
bool FsScope::matches(const Json& value, const std::string& real_path) const
{
    if (!value.is_object() || !value.contains("path") || !value["path"].is_string())
        return false;
    std::string pattern = value["path"].get<std::string>();
    std::string_view text = real_path;
    if (pattern.starts_with('$')) {
        auto end = pattern.find('/');
        auto variable = variables_.find(std::string_view(pattern).substr(0, end));
        if (variable == variables_.end() || variable->second.empty())
            return false;
        auto folder = resolve_links(variable->second);
        if (!folder)
            return false;
        const std::string prefix = folder->string();
        if (!text.starts_with(prefix))
            return false;
        text.remove_prefix(prefix.size());
        pattern.erase(0, end == std::string::npos ? pattern.size() : end);
    }
    return wildcard_match(pattern, text, {.star_crosses_separators = false});
}

} // namespace pirm
