/*
 * Builds error texts for the SQL code; the connection's code and message are copied at once,
 * before another SQLite call can replace them.
 */
#include "services/sql/errors.h"

#include <sqlite3.h>

namespace pirm::sql {

std::string database_error(sqlite3* db)
{
    return database_error(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

std::string database_error(int code, std::string_view message)
{
    return "error returned from database: (code: " + std::to_string(code) + ") " + std::string(message);
}

std::string not_loaded(std::string_view db)
{
    return "database " + std::string(db) + " not loaded";
}

} // namespace pirm::sql
