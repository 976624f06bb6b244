#pragma once

#include "services/service.h"
#include "services/sql/statement_cache.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace pirm::sql {

struct ConnectionSettings {
    std::chrono::milliseconds busy_timeout{5000};
    std::size_t statement_cache_size = 100;
    // SQLite builds differ in how many parameters one statement may take; the page relies on
    // this bound (it splits large inserts by it), so every connection enforces it.
    int max_variables = 32766;
    // Runs on every connection once it is set up; tests use it to add SQL functions.
    std::function<void(sqlite3*)> on_open;
};

// One SQLite connection with its settings and prepared-statement cache. It is used by one
// thread at a time.
class Connection {
public:
    // Opens an existing database file; a file that is not a database fails here.
    static Result<std::unique_ptr<Connection>> open(
        const std::string& path, const ConnectionSettings& settings);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement and answers its rows as JSON objects.
    Result<Json> select(const std::string& query, const Json& values);

    // Runs one statement and answers [rows changed, last inserted row id].
    Result<Json> execute(const std::string& query, const Json& values);

    // Runs every statement of the text in order, without parameters.
    Result<> execute_batch(const std::string& sql);

    // Whether the connection can be handed to a new caller: it is open and no transaction
    // of an earlier caller is left open on it.
    bool ping() const;

    sqlite3* handle() const { return db_; }

private:
    Connection(sqlite3* db, std::size_t cache_size);

    // The query's one statement, from the cache or freshly prepared; nullptr when the text
    // holds no statement at all (only blanks or comments).
    Result<sqlite3_stmt*> prepare(const std::string& query);
    Result<> step_all(sqlite3_stmt* statement, const std::function<void()>& on_row);

    sqlite3* db_;
    StatementCache cache_;
};

} // namespace pirm::sql
