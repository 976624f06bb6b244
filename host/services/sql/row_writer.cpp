/*
 * Writes SQLite result rows straight into a string as JSON text, without building a JSON tree. The
 * constructor prepares the escaped keys and the column behind each one, so write() only joins them
 * with the values of the current row. Both lists share one index, and the statement must stay
 * alive as long as the writer.
 */
#include "services/sql/row_writer.h"

#include "services/sql/json_text.h"
#include "services/sql/utf8.h"

#include <cstdint>
#include <sqlite3.h>
#include <string_view>

namespace pirm::sql {

RowWriter::RowWriter(sqlite3_stmt* statement)
    : statement_(statement)
{
    const int count = sqlite3_column_count(statement);
    std::vector<std::string> names;
    for (int column = 0; column < count; ++column) {
        const char* raw = sqlite3_column_name(statement, column);
        std::string name = to_valid_utf8(raw ? raw : "");
        std::size_t member = 0;
        // Names are compared after the UTF-8 conversion and before escaping, so two that become
        // equal by conversion share one member.
        while (member < names.size() && names[member] != name) {
            ++member;
        }
        if (member == names.size()) {
            names.push_back(std::move(name));
            columns_.push_back(column);
        } else {
            // For columns x, y, x the members stay x, y while columns_ becomes 2, 1, so the last x
            // supplies the value.
            columns_[member] = column;
        }
    }
    for (const auto& name : names) {
        std::string key;
        append_json_string(key, name);
        key.push_back(':');
        keys_.push_back(std::move(key));
    }
}

// Appends without clearing out, so a caller can gather several rows in one string; a statement
// without columns yields {}.
void RowWriter::write(std::string& out) const
{
    out.push_back('{');
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
        }
        out.append(keys_[i]);
        // The connection is used by one thread at a time and opened without SQLite's mutex, so
        // the column's value may be read directly; one lookup instead of one per accessor.
        write_value(out, sqlite3_column_value(statement_, columns_[i]));
    }
    out.push_back('}');
}

void write_value(std::string& out, sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        append_json_number(out, static_cast<std::int64_t>(sqlite3_value_int64(value)));
        return;
    case SQLITE_FLOAT:
        append_json_number(out, sqlite3_value_double(value));
        return;
    case SQLITE_TEXT: {
        // As the size is that of the UTF-8 form, it is asked for only after the text call has made
        // any conversion.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
        append_json_string(out, std::string_view(text ? text : "", size));
        return;
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(value));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
        out.push_back('[');
        for (std::size_t i = 0; i < size; ++i) {
            if (i > 0) {
                out.push_back(',');
            }
            // Each byte is widened to an unsigned number, so the bytes 01 FF are written as
            // [1,255]; an empty blob gives [].
            append_json_number(out, static_cast<std::uint64_t>(bytes[i]));
        }
        out.push_back(']');
        return;
    }
    default:
        out.append("null");
        return;
    }
}

} // namespace pirm::sql
