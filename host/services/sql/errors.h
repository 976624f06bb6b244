#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace pirm::sql {

inline constexpr std::string_view kPoolTimedOut = "pool timed out while waiting for an open connection";
inline constexpr std::string_view kPoolClosed = "attempted to acquire a connection on a closed pool";
// A call whose page went away before the call started.
inline constexpr std::string_view kPageGone = "the page that sent the call went away before it started";

// "error returned from database: (code: {code}) {message}" with the connection's extended
// result code and message.
std::string database_error(sqlite3* db);
std::string database_error(int code, std::string_view message);

std::string not_loaded(std::string_view db);

} // namespace pirm::sql
