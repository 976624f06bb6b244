#pragma once

#include "context/permission_manifest.h"
#include "services/folders.h"

#include <filesystem>
#include <map>
#include <string>

namespace pirm {

// The real location of a path: every symbolic link on the way followed (dangling ones too),
// "." and ".." applied to what the links lead to. The part that does not exist yet is kept
// as written. The path must be absolute.
Result<std::filesystem::path> resolve_links(const std::filesystem::path& path);

// Which paths the file service may touch. Scope values are {"path": pattern} records; a
// pattern may begin with a folder variable ("$DOWNLOAD"), its "*" stays within one path
// segment, and letters compare exactly: Linux file names are case-sensitive, so "~/downloads"
// is another folder than "~/Downloads". Hidden files and folders (a name that begins with a dot)
// are never inside the scope: a Downloads that is the home folder (as xdg-user-dirs sets it when
// the user's Downloads is disabled) must not open the home's settings files.
class FsScope {
public:
    FsScope(Scope scope, const Folders& folders);

    // The real location of the path when it is inside the scope, else the file service's
    // refusal. Callers work on the answered path, which is the one that was checked.
    Result<std::filesystem::path> admit(const std::filesystem::path& path) const;

    // Whether a real location (links already resolved) is inside the scope.
    bool covers(const std::filesystem::path& real_path) const;

    // Whether a real location is the folder a folder variable stands for (Downloads itself).
    bool is_root(const std::filesystem::path& real_path) const;

private:
    bool is_hidden(const std::string& real_path) const;
    bool matches(const Json& value, const std::string& real_path) const;

    Scope scope_;
    std::map<std::string, std::string, std::less<>> variables_;
};

} // namespace pirm
