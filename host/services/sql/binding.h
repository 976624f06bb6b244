#pragma once

#include "services/service.h"

struct sqlite3_stmt;

namespace pirm::sql {

// Binds the n-th element of `values` (a JSON array) to the n-th parameter of the statement:
// null as NULL, a string as TEXT, every number as REAL, and true, false, arrays and objects
// as TEXT holding their JSON form. The array must have one element per parameter.
Result<> bind_values(sqlite3_stmt* statement, const Json& values);

} // namespace pirm::sql
