#pragma once

#include "services/service.h"

#include <optional>
#include <string>
#include <string_view>

namespace pirm::sql {

struct StatementArgs {
    std::string db;
    std::string query;
    Json values; // an array; absent values count as none
};

// The argument records of the commands, checked before anything runs: the texts must be
// strings of well-formed UTF-8 and `values` an array.
Result<std::string> load_args(const Json& args);
Result<StatementArgs> statement_args(std::string_view command, Json args);
// The database to close, or none for every one.
Result<std::optional<std::string>> close_args(const Json& args);

} // namespace pirm::sql
