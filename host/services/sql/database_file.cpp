/*
 * Turns a connection URL into a file path and prepares a file there. Refusals come back as error
 * results, and the error-code overloads of the filesystem calls keep them from throwing.
 */
#include "services/sql/database_file.h"

#include "services/sql/errors.h"

#include <sqlite3.h>
#include <string>
#include <system_error>

namespace pirm::sql {

namespace {

bool is_plain_file_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

} // namespace

Result<std::filesystem::path> database_path(
    const Folders& folders, std::string_view identifier, std::string_view url)
{
    // Only the first colon splits the URL: "sqlite:app.db" gives colon 6 and the name "app.db",
    // while "sqlite:" is refused for its empty name.
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || url.substr(0, colon) != "sqlite"
        || !is_plain_file_name(url.substr(colon + 1))) {
        return fail("invalid connection url: " + std::string(url));
    }
    if (folders.data_home.empty()) {
        return fail("No App config path was found!");
    }
    const auto folder = std::filesystem::path(folders.data_home) / identifier;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        return fail("Couldn't create app config dir");
    }
    return folder / std::string(url.substr(colon + 1));
}

Result<> create_database_if_missing(const std::filesystem::path& path)
{
    std::error_code error;
    // The link itself is examined, not its target, so a dangling symbolic link counts as existing
    // and nothing is created through it.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return {};
    }
    sqlite3* db = nullptr;
    const int opened
        = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Result<> result;
    if (db == nullptr) {
        result = fail(database_error(opened, sqlite3_errstr(opened)));
    } else if (opened != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close below; a handle
        // whose open failed needs closing too.
        result = fail(database_error(db));
    }
    sqlite3_close_v2(db);
    return result;
}

} // namespace pirm::sql
