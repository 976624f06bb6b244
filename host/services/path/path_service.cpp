/*
 * Answers the page's path commands by working on path texts; no command checks whether a path
 * exists. The constructor registers each handler under its command name. A handler reads its
 * arguments, returns a failed read as the error and, except for "is_absolute", builds its answer
 * through normal(). The "resolve_directory" command also depends on member state, which init() has
 * to fill first.
 */
#include "services/path/path_service.h"

#include "context/app_context.h"
#include "services/args.h"
#include "services/service_host.h"

#include <filesystem>
#include <utility>

namespace pirm {
namespace {

namespace fs = std::filesystem;

// Lexical clean-up: no "." segments, ".." applied where it can be, one "/" between names,
// no trailing "/" (except for the root itself).
std::string normal(const fs::path& path)
{
    std::string text = path.lexically_normal().string();
    // Only an empty input ends up empty here; "a/.." already comes out as ".".
    if (text.empty())
        return ".";
    // lexically_normal() keeps a final separator: "a/b/.." becomes "a/", and this step makes it
    // "a".
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Without the clean-up, "a/b/" would have an empty filename() instead of "b".
fs::path trimmed(const std::string& text)
{
    return fs::path(normal(fs::path(text)));
}

Result<Json> basename(const Invocation& call)
{
    auto path = string_arg(call.args, "path");
    auto ext = optional_string_arg(call.args, "ext");
    if (!path)
        return tl::unexpected(path.error());
    if (!ext)
        return tl::unexpected(ext.error());
    std::string name = trimmed(*path).filename().string();
    if (name.empty() || name == "." || name == "..")
        return fail("path has no base name: " + *path);
    // The suffix is compared as plain text and removed only if something remains: "a.txt" with
    // ".txt" gives "a", but a file named ".txt" keeps its name.
    if (*ext && name.size() > (*ext)->size() && name.ends_with(**ext))
        name.resize(name.size() - (*ext)->size());
    return name;
}

Result<Json> dirname(const Invocation& call)
{
    auto path = string_arg(call.args, "path");
    if (!path)
        return tl::unexpected(path.error());
    fs::path clean = trimmed(*path);
    // The root counts as its own parent in std::filesystem, so it is refused by its lack of a
    // relative part. A lone "a" has no parent either, while "/a" gives "/".
    if (!clean.has_relative_path() || !clean.has_parent_path())
        return fail("path has no parent: " + *path);
    return clean.parent_path().string();
}

Result<Json> extname(const Invocation& call)
{
    auto path = string_arg(call.args, "path");
    if (!path)
        return tl::unexpected(path.error());
    std::string ext = trimmed(*path).extension().string();
    // The extension includes its dot, so "a." yields just "." and fails, as does ".profile", which
    // has none. For "a.tar.gz" the answer is "gz".
    if (ext.size() < 2)
        return fail("path has no extension: " + *path);
    return ext.substr(1);
}

Result<Json> join(const Invocation& call)
{
    auto paths = string_list_arg(call.args, "paths");
    if (!paths)
        return tl::unexpected(paths.error());
    fs::path joined;
    // Appends text with += because /= would let an absolute part replace everything before it: "a"
    // and "/b" make "a//b", normalized to "a/b". Empty parts add nothing.
    for (const std::string& part : *paths)
        joined += (joined.empty() || part.empty() ? "" : "/") + part;
    return normal(joined);
}

Result<Json> resolve(const Invocation& call)
{
    auto paths = string_list_arg(call.args, "paths");
    if (!paths)
        return tl::unexpected(paths.error());
    std::error_code error;
    fs::path resolved = fs::current_path(error);
    if (error)
        return fail("cannot read the working directory: " + error.message());
    for (const std::string& part : *paths)
        resolved /= part; // an absolute part starts afresh
    // From "/w", the parts "a" and "../b" make "/w/a/../b", which becomes "/w/b".
    return normal(resolved);
}

} // namespace

PathService::PathService()
    : CommandTable("path")
{
    add("basename", basename);
    add("dirname", dirname);
    add("extname", extname);
    add("join", join);
    add("resolve", resolve);
    add("is_absolute", [](const Invocation& call) {
        return string_arg(call.args, "path").map([](const std::string& path) {
            return Json(fs::path(path).is_absolute());
        });
    });
    add("normalize", [](const Invocation& call) {
        return string_arg(call.args, "path").map([](const std::string& path) { return Json(normal(path)); });
    });
    add("resolve_directory", [this](const Invocation& call) { return resolve_directory(call); });
}

Result<> PathService::init(const Json&, ServiceHost& host)
{
    folders_ = host.folders();
    identifier_ = host.context().config.identifier;
    return {};
}

Result<Json> PathService::resolve_directory(const Invocation& call) const
{
    auto directory = string_arg(call.args, "directory");
    auto path = optional_string_arg(call.args, "path");
    if (!directory)
        return tl::unexpected(directory.error());
    if (!path)
        return tl::unexpected(path.error());

    // An empty base stays empty, so the check in the loop still reports it; adding the identifier
    // would turn it into a folder under the root.
    auto own
        = [this](const std::string& folder) { return folder.empty() ? folder : folder + "/" + identifier_; };
    const std::pair<const char*, std::string> bases[] = {
        {"home", folders_.home},
        {"data", folders_.data_home},
        {"localData", folders_.data_home},
        {"config", folders_.config_home},
        {"download", folders_.downloads},
        {"runtime", folders_.runtime_dir},
        {"appData", own(folders_.data_home)},
        {"appLocalData", own(folders_.data_home)},
        {"appConfig", own(folders_.config_home)},
    };
    for (const auto& [name, folder] : bases) {
        if (*directory != name)
            continue;
        if (folder.empty())
            return fail("unknown path for the folder " + *directory);
        // Joined, not resolved: an absolute path stays below the base folder.
        return normal(fs::path(folder + "/" + path->value_or("")));
    }
    return fail("unknown base directory: " + *directory);
}

} // namespace pirm
