/*
 * Turns SQLite result rows into JSON values. The constructor settles once which column feeds each
 * member, and read() then fetches only the values for the row the statement stands on. The reader
 * keeps the bare statement pointer, so the statement must outlive it.
 */
#include "services/sql/row_reader.h"

#include "services/sql/utf8.h"

#include <cmath>
#include <cstdint>
#include <sqlite3.h>
#include <string_view>

namespace pirm::sql {

RowReader::RowReader(sqlite3_stmt* statement)
    : statement_(statement)
{
    const int count = sqlite3_column_count(statement);
    for (int column = 0; column < count; ++column) {
        const char* raw = sqlite3_column_name(statement, column);
        std::string name = to_valid_utf8(raw ? raw : "");
        std::size_t member = 0;
        while (member < names_.size() && names_[member] != name) {
            ++member;
        }
        if (member == names_.size()) {
            names_.push_back(std::move(name));
            columns_.push_back(column);
        } else {
            // A repeated name keeps its first place but takes the later column: a, b, a gives
            // names a, b and columns 2, 1.
            columns_[member] = column;
        }
    }
}

Json RowReader::read() const
{
    Json row = Json::object();
    // Members are appended directly: the names are already unique.
    auto& members = row.get_ref<Json::object_t&>();
    members.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        members.emplace_back(names_[i], column_value(statement_, columns_[i]));
    }
    return row;
}

Json column_value(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        // JSON has no form for infinity or NaN, so these become null.
        return std::isfinite(value) ? Json(value) : Json(nullptr);
    }
    case SQLITE_TEXT: {
        // The text is fetched before its size, because fetching may convert the value to UTF-8 and
        // change its byte count. The explicit size also keeps zero bytes inside the text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        return to_valid_utf8(std::string_view(text ? text : "", size));
    }
    case SQLITE_BLOB: {
        // SQLite gives a null pointer for an empty blob; size is then 0, so the loop never reads
        // through it.
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        Json list = Json::array();
        auto& items = list.get_ref<Json::array_t&>();
        items.reserve(size);
        for (std::size_t i = 0; i < size; ++i) {
            items.emplace_back(static_cast<std::uint64_t>(bytes[i]));
        }
        return list;
    }
    default:
        return nullptr;
    }
}

} // namespace pirm::sql
