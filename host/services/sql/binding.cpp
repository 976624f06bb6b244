/*
 * Binds a JSON array to a prepared statement, one element per parameter. The count is checked
 * before anything is bound, and the first bind that fails ends the work with the connection's
 * error.
 */
#include "services/sql/binding.h"

#include "services/sql/errors.h"

#include <sqlite3.h>
#include <string>

namespace pirm::sql {

namespace {

int bind_text(sqlite3_stmt* statement, int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, which bind_value needs as it passes a temporary
    // from dump. The explicit length keeps zero bytes inside the text.
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bind_value(sqlite3_stmt* statement, int index, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return sqlite3_bind_null(statement, index);
    case Json::value_t::string:
        return bind_text(statement, index, value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // A double holds whole numbers exactly up to 2^53; 9007199254740993 is bound as
        // 9007199254740992.
        return sqlite3_bind_double(statement, index, value.get<double>());
    default: // booleans, arrays, objects (and binary, which JSON input never holds)
        // The replace handler writes U+FFFD for invalid UTF-8, where the default one would throw.
        return bind_text(statement, index, value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

} // namespace

Result<> bind_values(sqlite3_stmt* statement, const Json& values)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    if (values.size() != static_cast<std::size_t>(expected)) {
        return fail("the query takes " + std::to_string(expected) + " parameters but "
            + std::to_string(values.size()) + " values were given");
    }
    // SQLite counts parameters from 1.
    int index = 1;
    for (const auto& value : values) {
        if (bind_value(statement, index, value) != SQLITE_OK) {
            return fail(database_error(sqlite3_db_handle(statement)));
        }
        ++index;
    }
    return {};
}

} // namespace pirm::sql
