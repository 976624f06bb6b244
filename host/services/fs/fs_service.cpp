/*
 * Carries out the page's file commands. A handler first turns its arguments into a checked real
 * path through admitted(), or into a resource id, then does the file work and answers Json or the
 * first error met. init() has to run before any path is admitted, and read_dir and remove use
 * scope_ directly only after admitted() has succeeded. Opened files and line readers live in the
 * shared resource table: create and read_text_file_lines put them there, and the later calls find
 * them by id without checking a path again.
 */
#include "services/fs/fs_service.h"

#include "context/app_context.h"
#include "services/args.h"
#include "services/fs/base64.h"
#include "services/fs/base_directory.h"
#include "services/fs/fs_resources.h"
#include "services/resources/resources_service.h"
#include "services/service_host.h"

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace pirm {
namespace {

namespace fs = std::filesystem;

// The "options" record of a call; absent and null read as an empty record.
Result<Json> options_arg(const Json& args)
{
    Json options = value_arg(args, "options");
    if (options.is_null())
        return Json::object();
    if (!options.is_object())
        return fail("invalid argument options: expected a record");
    return options;
}

// Success has two forms here: an absent or null value gives an empty optional, a number gives a
// filled one. Callers therefore test the Result for a bad argument first and the optional for
// presence second.
Result<std::optional<std::int64_t>> optional_integer_arg(const Json& record, std::string_view name)
{
    if (value_arg(record, name).is_null())
        return std::optional<std::int64_t>();
    return integer_arg(record, name).map([](std::int64_t value) { return std::optional(value); });
}

// The parameter absent is the answer for a missing or null flag, so {"create": null} counts as
// true when the caller passes true. A number or a text such as "true" is refused, not converted.
Result<bool> flag_arg(const Json& record, std::string_view name, bool absent)
{
    const Json value = value_arg(record, name);
    if (value.is_null())
        return absent;
    if (!value.is_boolean())
        return fail("invalid argument " + std::string(name) + ": expected true or false");
    return value.get<bool>();
}

// File contents: Base64 text, or a list of byte numbers.
Result<std::vector<std::uint8_t>> data_arg(const Json& args)
{
    // The type of the value decides how it is read: the text "AQI=" and the list [1, 2] both give
    // the two bytes 1 and 2.
    const Json data = value_arg(args, "data");
    if (data.is_string())
        return base64_decode(data.get_ref<const std::string&>());
    return bytes_arg(args, "data");
}

// The length to cut a file to ("len"): 0 when absent.
Result<std::uint64_t> length_arg(const Json& args)
{
    auto length = optional_integer_arg(args, "len");
    if (!length)
        return tl::unexpected(length.error());
    // The sign has to be tested before the cast below, which would turn -1 into
    // 18446744073709551615.
    if (length->value_or(0) < 0)
        return fail("invalid argument len: expected a length of 0 or more");
    return static_cast<std::uint64_t>(length->value_or(0));
}

// Answers only the error side of a Result, so a handler can return it whatever its success type
// is. The error must be set, since its message becomes the end of the text, as in "failed to
// remove /tmp/a: No such file or directory".
tl::unexpected<Error> failure(std::string_view what, const fs::path& path, const std::error_code& error)
{
    return fail("failed to " + std::string(what) + " " + path.string() + ": " + error.message());
}

// Anything that is neither a folder nor a link, a socket or a named pipe for instance, is reported
// as a file. The link case needs a type from symlink_status, because status would give the type of
// the link's target.
std::string_view entry_kind_flag(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory:
        return "isDirectory";
    case fs::file_type::symlink:
        return "isSymlink";
    default:
        return "isFile";
    }
}

} // namespace

// The handlers capture this, so the service must stay at its address while they can be called. The
// resource table is held by reference and has to outlive the service.
FsService::FsService(ResourceTable& resources)
    : CommandTable("fs")
    , resources_(resources)
{
    add("create", [this](const Invocation& call) { return create(call); });
    add("write", [this](const Invocation& call) { return write(call); });
    add("ftruncate", [this](const Invocation& call) { return ftruncate(call); });
    add("exists", [this](const Invocation& call) { return exists(call); });
    add("mkdir", [this](const Invocation& call) { return mkdir(call); });
    add("read_dir", [this](const Invocation& call) { return read_dir(call); });
    add("read_file", [this](const Invocation& call) { return read_file(call); });
    add("read_text_file", [this](const Invocation& call) { return read_text_file(call); });
    add("read_text_file_lines", [this](const Invocation& call) { return read_text_file_lines(call); });
    add("read_text_file_lines_next",
        [this](const Invocation& call) { return read_text_file_lines_next(call); });
    add("remove", [this](const Invocation& call) { return remove(call); });
    add("rename", [this](const Invocation& call) { return rename(call); });
    add("copy_file", [this](const Invocation& call) { return copy_file(call); });
    add("truncate", [this](const Invocation& call) { return truncate(call); });
    // One handler serves both write commands; the flag says whether "data" is plain text or
    // encoded bytes.
    add("write_file", [this](const Invocation& call) { return write_file(call, false); });
    add("write_text_file", [this](const Invocation& call) { return write_file(call, true); });
}

Result<> FsService::init(const Json&, ServiceHost& host)
{
    // The folders are stored first because the scope below is built from them, and admitted()
    // needs them later to look up base folders.
    folders_ = host.folders();
    const Scope* scope = host.context().permissions.global_scope("fs");
    // A manifest without an "fs" scope gives an empty Scope and not a failed init, so scope_ holds
    // a value after this line in either case.
    scope_.emplace(scope != nullptr ? *scope : Scope{}, folders_);
    return {};
}

// The names are parameters because rename and copy_file carry two paths, each with a base folder
// option of its own. A bad argument is reported before the scope is asked.
Result<fs::path> FsService::admitted(
    const Json& args, std::string_view path_name, std::string_view base_name) const
{
    auto path = string_arg(args, path_name);
    if (!path)
        return tl::unexpected(path.error());
    auto options = options_arg(args);
    if (!options)
        return tl::unexpected(options.error());
    auto base = optional_integer_arg(*options, base_name);
    if (!base)
        return tl::unexpected(base.error());
    fs::path full(*path);
    if (*base) {
        // Joining an absolute path to a folder with "/" drops the folder: "/a" / "/b" is "/b".
        // Without this test the base directory would be silently ignored.
        if (full.is_absolute())
            return fail("path must be relative to its base directory: " + *path);
        auto folder = base_folder(**base, folders_);
        if (!folder)
            return tl::unexpected(folder.error());
        // With base 7 and "notes.txt" this gives notes.txt in the Downloads folder. A ".." in the
        // relative part is still there and is dealt with when the scope resolves the path.
        full = *folder / full;
    }
    if (!scope_)
        return fail("forbidden path: " + full.string());
    // The answer is the resolved location and not full, so a handler has to use this value and
    // never go back to the argument.
    return scope_->admit(full);
}

Result<fs::path> FsService::admitted(const Json& args) const
{
    return admitted(args, "path", "baseDir");
}

Result<Json> FsService::create(const Invocation& call)
{
    auto path = admitted(call.args);
    if (!path)
        return tl::unexpected(path.error());
    // O_TRUNC empties a file that already exists, and O_CREAT makes a missing one.
    auto file = FileHandle::open(*path, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file)
        return tl::unexpected(file.error());
    // The handle moves into a shared resource and the page gets its id, which write and ftruncate
    // take in place of a path.
    return resources_.add(std::make_shared<OpenFile>(std::move(*file)));
}

Result<Json> FsService::write(const Invocation& call)
{
    auto rid = resource_id_arg(call.args);
    if (!rid)
        return tl::unexpected(rid.error());
    auto data = data_arg(call.args);
    if (!data)
        return tl::unexpected(data.error());
    // The shared pointer keeps the file alive for the length of this call, even if the table lets
    // go of it meanwhile.
    auto file = resources_.get<OpenFile>(*rid);
    if (!file)
        return fail("resource id " + std::to_string(*rid) + " is not an open file");
    // The answer counts the decoded bytes, not the characters of the argument: "AQI=" answers 2.
    return file->file().write_all(*data).map([&] { return Json(data->size()); });
}

Result<Json> FsService::ftruncate(const Invocation& call)
{
    auto rid = resource_id_arg(call.args);
    if (!rid)
        return tl::unexpected(rid.error());
    // A call without "len" empties the file. The length is checked before the file is looked up,
    // so a negative one never reaches it.
    auto length = length_arg(call.args);
    if (!length)
        return tl::unexpected(length.error());
    auto file = resources_.get<OpenFile>(*rid);
    if (!file)
        return fail("resource id " + std::to_string(*rid) + " is not an open file");
    return file->file().truncate(*length).map([] { return Json(); });
}

// A path outside the scope is answered with an error and not with false, so the page can tell
// "refused" from "missing".
Result<Json> FsService::exists(const Invocation& call) const
{
    return admitted(call.args).and_then([](const fs::path& path) -> Result<Json> {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        // A missing file can set error as well, so the type tells the cases apart: not_found
        // answers false, while a folder that may not be searched is a failure.
        if (error && status.type() != fs::file_type::not_found)
            return failure("look at", path, error);
        return fs::exists(status);
    });
}

Result<Json> FsService::mkdir(const Invocation& call) const
{
    auto path = admitted(call.args);
    auto options = options_arg(call.args);
    if (!path)
        return tl::unexpected(path.error());
    if (!options)
        return tl::unexpected(options.error());
    auto recursive = flag_arg(*options, "recursive", false);
    if (!recursive)
        return tl::unexpected(recursive.error());
    std::error_code error;
    if (*recursive)
        fs::create_directories(*path, error);
    else if (!fs::create_directory(*path, error) && !error)
        error = std::make_error_code(std::errc::file_exists);
    if (error)
        return failure("create the folder", *path, error);
    return Json();
}

// A listing leaves out every entry the scope refuses: hidden names, and (when the path is a
// sub-folder of Downloads) everything in it. An entry that is a link is listed as the link it is;
// opening it checks where it leads.
Result<Json> FsService::read_dir(const Invocation& call) const
{
    auto path = admitted(call.args);
    if (!path)
        return tl::unexpected(path.error());
    std::error_code error;
    Json entries = Json::array();
    // A failed open or step turns the iterator into the end iterator, so error is tested first and
    // again after the loop. Otherwise a broken listing would look like a complete one.
    for (fs::directory_iterator it(*path, error), end; !error && it != end; it.increment(error)) {
        // symlink_status looks at the entry itself and not at what it leads to. When the type
        // cannot be read, the whole listing fails instead of answering a part of the entries.
        const fs::file_type type = it->symlink_status(error).type();
        if (error)
            break;
        const std::string name = it->path().filename().string();
        // The folder's path is already resolved, so adding the name gives the entry's own location
        // without following it if it is a link.
        if (!scope_->covers(*path / name))
            continue;
        Json entry = {{"name", name}, {"isDirectory", false}, {"isFile", false}, {"isSymlink", false}};
        // All three flags are present and just one is true: a link to a folder has isSymlink true
        // and isDirectory false.
        entry[entry_kind_flag(type)] = true;
        entries.push_back(std::move(entry));
    }
    if (error)
        return failure("read the folder", *path, error);
    return entries;
}

Result<Json> FsService::read_file(const Invocation& call) const
{
    // Each step runs only if the one before it succeeded, and the first error becomes the answer.
    // The whole file is held in memory, once as bytes and once as text.
    return admitted(call.args)
        .and_then([](const fs::path& path) { return FileHandle::open(path, O_RDONLY); })
        .and_then([](FileHandle file) { return file.read_all(); })
        .map([](const std::vector<std::uint8_t>& bytes) { return Json(base64_encode(bytes)); });
}

// Bytes that are not UTF-8 reach the page as U+FFFD, the way the bridge writes every text.
Result<Json> FsService::read_text_file(const Invocation& call) const
{
    return admitted(call.args)
        .and_then([](const fs::path& path) { return FileHandle::open(path, O_RDONLY); })
        .and_then([](FileHandle file) { return file.read_all(); })
        .map([](const std::vector<std::uint8_t>& bytes) {
            return Json(std::string(bytes.begin(), bytes.end()));
        });
}

// The path is checked once, here. The reader is then shared through its id, and each
// read_text_file_lines_next call moves the same reader forward.
Result<Json> FsService::read_text_file_lines(const Invocation& call)
{
    return admitted(call.args)
        .and_then([](const fs::path& path) { return FileHandle::open(path, O_RDONLY); })
        .map([this](FileHandle file) {
            return Json(resources_.add(std::make_shared<LineReader>(std::move(file))));
        });
}

// Answers the next line, or null after the last one.
Result<Json> FsService::read_text_file_lines_next(const Invocation& call)
{
    auto rid = resource_id_arg(call.args);
    if (!rid)
        return tl::unexpected(rid.error());
    auto reader = resources_.get<LineReader>(*rid);
    if (!reader)
        return fail("resource id " + std::to_string(*rid) + " is not a line reader");
    // The test asks whether the optional holds a value, not whether the text is empty, so an empty
    // line goes out as "" and stays distinct from the null that ends the file.
    return reader->next().map(
        [](const std::optional<std::string>& line) { return line ? Json(*line) : Json(); });
}

// A recursive remove takes only what the scope admits: every entry below the path is checked
// before anything goes, and each is then removed on its own (children first), so an entry that
// appears meanwhile makes its folder's removal fail instead of going with it. The folder the
// scope is rooted in is never removed.
Result<Json> FsService::remove(const Invocation& call) const
{
    auto path = admitted(call.args);
    auto options = options_arg(call.args);
    if (!path)
        return tl::unexpected(path.error());
    if (!options)
        return tl::unexpected(options.error());
    auto recursive = flag_arg(*options, "recursive", false);
    if (!recursive)
        return tl::unexpected(recursive.error());
    // This runs on the resolved path, so a link to the root or a spelling such as "Downloads/." is
    // caught too, and it applies with or without "recursive".
    if (scope_->is_root(*path))
        return fail("forbidden path: " + path->string() + " is the root of the file scope");
    std::error_code error;
    std::vector<fs::path> entries;
    // Only a real folder is walked. A file, a missing path or a call without "recursive" goes
    // straight to the single remove below, which fails on a folder that is not empty.
    if (*recursive && fs::symlink_status(*path, error).type() == fs::file_type::directory) {
        for (fs::recursive_directory_iterator it(*path, error), end; !error && it != end;
             it.increment(error)) {
            // One entry outside the scope, such as a hidden file deep in the tree, refuses the
            // call while nothing has been removed yet. The iterator does not enter linked folders,
            // so a link is removed as a link and its target stays.
            if (!scope_->covers(it->path()))
                return fail("forbidden path: " + it->path().string());
            entries.push_back(it->path());
        }
        if (error)
            return failure("read the folder", *path, error);
    }
    // Entries come folder before contents; removing them in reverse takes contents first.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        // remove answers false without an error when the entry is already gone. That counts as a
        // failure as well, and the missing error code is filled in for the message.
        if (!fs::remove(*entry, error) || error)
            return failure(
                "remove", *entry, error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    }
    // For the same reason, removing a path that does not exist is reported as a failure.
    if (!fs::remove(*path, error) && !error)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (error)
        return failure("remove", *path, error);
    return Json();
}

Result<Json> FsService::rename(const Invocation& call) const
{
    auto from = admitted(call.args, "oldPath", "oldPathBaseDir");
    if (!from)
        return tl::unexpected(from.error());
    auto to = admitted(call.args, "newPath", "newPathBaseDir");
    if (!to)
        return tl::unexpected(to.error());
    std::error_code error;
    // An existing file at the new path is replaced. Both paths are resolved, so renaming through a
    // link moves what the link leads to.
    fs::rename(*from, *to, error);
    if (error)
        return failure("rename", *from, error);
    return Json();
}

// Both files are opened without following a link in their last segment, and the bytes go
// between the two descriptors, so a link put in place after the scope check leads nowhere.
Result<Json> FsService::copy_file(const Invocation& call) const
{
    auto from = admitted(call.args, "fromPath", "fromPathBaseDir");
    if (!from)
        return tl::unexpected(from.error());
    auto to = admitted(call.args, "toPath", "toPathBaseDir");
    if (!to)
        return tl::unexpected(to.error());
    auto source = FileHandle::open(*from, O_RDONLY);
    if (!source)
        return tl::unexpected(source.error());
    // The status comes from the open descriptor, so the comparison below is about the files really
    // in use, whatever their paths name by then.
    auto source_status = source->status();
    if (!source_status)
        return tl::unexpected(source_status.error());
    // O_TRUNC is left out on purpose: the target must keep its contents until it is known to be
    // another file.
    auto target = FileHandle::open(*to, O_WRONLY | O_CREAT);
    if (!target)
        return tl::unexpected(target.error());
    auto target_status = target->status();
    if (!target_status)
        return tl::unexpected(target_status.error());
    // Emptying the target first would lose the source when both are the same file.
    if (target_status->st_dev == source_status->st_dev && target_status->st_ino == source_status->st_ino)
        return fail("failed to copy " + from->string() + ": it is the same file as " + to->string());
    // The order matters: emptying the target first keeps no tail of a longer old file. The mask
    // keeps only the permission bits, so a source mode of 0104755 gives 0755, without the file
    // type and the set-user-id bit.
    return target->truncate(0)
        .and_then([&] { return target->copy_from(*source); })
        .and_then([&] { return target->set_mode(source_status->st_mode & 0777); })
        .map([] { return Json(); });
}

Result<Json> FsService::truncate(const Invocation& call) const
{
    auto length = length_arg(call.args);
    if (!length)
        return tl::unexpected(length.error());
    // The file is opened without O_CREAT, so a missing file is an error and is not made.
    return admitted(call.args)
        .and_then([](const fs::path& path) { return FileHandle::open(path, O_WRONLY); })
        .and_then([&](FileHandle file) { return file.truncate(*length); })
        .map([] { return Json(); });
}

// Options: "append" (false), "create" (true: make the file when missing), "createNew" (false:
// refuse a file that exists).
Result<Json> FsService::write_file(const Invocation& call, bool text) const
{
    auto path = admitted(call.args);
    if (!path)
        return tl::unexpected(path.error());
    auto options = options_arg(call.args);
    if (!options)
        return tl::unexpected(options.error());
    auto append = flag_arg(*options, "append", false);
    auto create = flag_arg(*options, "create", true);
    auto create_new = flag_arg(*options, "createNew", false);
    // All three flags are checked before any is used, and the first bad one in this order is
    // reported.
    for (const auto* flag : {&append, &create, &create_new}) {
        if (!*flag)
            return tl::unexpected(flag->error());
    }
    // The contents are read and decoded before the file is opened. Opening can empty the file, so
    // a bad "data" argument must be found while the old contents are still there.
    std::vector<std::uint8_t> bytes;
    if (text) {
        auto data = string_arg(call.args, "data");
        if (!data)
            return tl::unexpected(data.error());
        bytes.assign(data->begin(), data->end());
    } else {
        auto data = data_arg(call.args);
        if (!data)
            return tl::unexpected(data.error());
        bytes = std::move(*data);
    }
    // With no options this is O_WRONLY, O_TRUNC and O_CREAT: make or replace. "createNew" brings
    // O_CREAT along even when "create" is false, because O_EXCL has a defined meaning only
    // together with it.
    const int flags = O_WRONLY | (*append ? O_APPEND : O_TRUNC) | (*create || *create_new ? O_CREAT : 0)
        | (*create_new ? O_EXCL : 0);
    return FileHandle::open(*path, flags)
        .and_then([&](FileHandle file) { return file.write_all(bytes); })
        .map([] { return Json(); });
}

} // namespace pirm
