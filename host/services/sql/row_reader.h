#pragma once

#include "services/service.h"

#include <string>
#include <vector>

struct sqlite3_stmt;

namespace pirm::sql {

// Turns the current row of a statement into a JSON object keyed by column name, in column
// order. Columns of the same name make one member, at the place of the first, holding the
// value of the last.
class RowReader {
public:
    explicit RowReader(sqlite3_stmt* statement);

    Json read() const;

private:
    sqlite3_stmt* statement_;
    std::vector<std::string> names_; // one per member, in member order
    std::vector<int> columns_;       // the column each member takes its value from
};

// A column value of the current row: NULL as null, INTEGER as an integer, REAL as a number
// (null when not finite), TEXT as a string, BLOB as the list of its bytes.
Json column_value(sqlite3_stmt* statement, int column);

} // namespace pirm::sql
