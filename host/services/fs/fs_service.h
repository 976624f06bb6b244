#pragma once

#include "services/command_table.h"
#include "services/folders.h"
#include "services/fs/fs_scope.h"
#include "services/resources/resource_table.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace pirm {

// The page's file access, limited to the scope of the permission manifest ("fs").
//
// Arguments: a path is {"path": text} with {"options": {"baseDir": number}} naming the folder it
// is relative to (7 is Downloads); without a base folder the path must be absolute. Every path
// is resolved to its real location (links followed) and checked against the scope before
// anything touches it, and the command then works on that checked location.
//
// File contents cross the bridge as Base64 text: "write" and "write_file" take {"data": text}
// (a list of byte numbers is accepted too), "read_file" answers text. "create" and
// "read_text_file_lines" answer a resource id; "plugin:resources|close" closes it.
class FsService : public CommandTable {
public:
    explicit FsService(ResourceTable& resources);
    // Takes the scope from the permission manifest and the user's folders from the host.
    Result<> init(const Json& config, ServiceHost& host) override;

private:
    // The real location of the path named by args[path_name], relative to the base folder
    // options[base_name], once the scope admits it.
    Result<std::filesystem::path> admitted(
        const Json& args, std::string_view path_name, std::string_view base_name) const;
    Result<std::filesystem::path> admitted(const Json& args) const;

    Result<Json> create(const Invocation& call);
    Result<Json> write(const Invocation& call);
    Result<Json> ftruncate(const Invocation& call);
    Result<Json> exists(const Invocation& call) const;
    Result<Json> mkdir(const Invocation& call) const;
    Result<Json> read_dir(const Invocation& call) const;
    Result<Json> read_file(const Invocation& call) const;
    Result<Json> read_text_file(const Invocation& call) const;
    Result<Json> read_text_file_lines(const Invocation& call);
    Result<Json> read_text_file_lines_next(const Invocation& call);
    Result<Json> remove(const Invocation& call) const;
    Result<Json> rename(const Invocation& call) const;
    Result<Json> copy_file(const Invocation& call) const;
    Result<Json> truncate(const Invocation& call) const;
    Result<Json> write_file(const Invocation& call, bool text) const;

    std::optional<FsScope> scope_; // none before init: nothing is admitted
    Folders folders_;
    ResourceTable& resources_;
};

} // namespace pirm
