#pragma once

#include <string>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace pirm::sql {

// Writes the current row of a statement as the JSON text of an object keyed by column name,
// in column order. Columns of the same name make one member, at the place of the first,
// holding the value of the last. Made after the statement's first step: SQLite may prepare a
// statement again when it runs, and only then are its columns final.
class RowWriter {
public:
    explicit RowWriter(sqlite3_stmt* statement);

    void write(std::string& out) const;

private:
    sqlite3_stmt* statement_;
    std::vector<std::string> keys_; // each member's name as JSON text with its colon
    std::vector<int> columns_;      // the column each member takes its value from
};

// Writes a value: NULL as null, INTEGER as an integer, REAL as a number (null when not
// finite), TEXT as a string, BLOB as the list of its bytes.
void write_value(std::string& out, sqlite3_value* value);

} // namespace pirm::sql
