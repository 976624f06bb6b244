#pragma once

#include "services/folders.h"
#include "src/error.h"

#include <filesystem>
#include <string_view>

namespace pirm::sql {

// The path of the database that a URL "sqlite:{file name}" names, inside the program's folder
// (named by its identifier) in the user's data folder, which is created with its parents when
// missing. The file name must be a plain name: a URL cannot reach outside the folder.
Result<std::filesystem::path> database_path(
    const Folders& folders, std::string_view identifier, std::string_view url);

// Creates an empty database in write-ahead-log mode when no file exists at the path.
Result<> create_database_if_missing(const std::filesystem::path& path);

} // namespace pirm::sql
