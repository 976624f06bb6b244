#pragma once

#include "services/service.h"
#include "services/sql/connection.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pirm::sql {

// How deep arrays and objects may nest inside `values`; deeper ones are refused before anything
// walks them (walking is recursive, and a worker thread's stack is limited).
inline constexpr std::size_t kMaxNesting = 64;

// Whether arrays and objects nest deeper than `limit` levels in the value (a scalar is level 0);
// walks the value without recursion.
bool nested_deeper_than(const Json& value, std::size_t limit);

struct StatementArgs {
    std::string db;
    std::string query;
    Json values; // an array; absent values count as none
};

struct BatchArgs {
    std::string db;
    std::vector<Statement> statements;
};

// The argument records of the commands, checked before anything runs: the texts must be
// strings of well-formed UTF-8 and `values` an array.
Result<std::string> load_args(const Json& args);
Result<StatementArgs> statement_args(std::string_view command, Json args);
// `statements`: an array of {query, values} records.
Result<BatchArgs> batch_args(Json args);
// The database to close, or none for every one.
Result<std::optional<std::string>> close_args(const Json& args);

} // namespace pirm::sql
