#pragma once

#include "services/service.h"
#include "services/sql/statement_cache.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pirm::sql {

// One statement with its parameters.
struct Statement {
    std::string query;
    Json values; // an array
};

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
// thread at a time. Statements of callers (select, execute, batch) may not control transactions;
// the connection's own set-up and execute_batch may.
class Connection {
public:
    // Opens an existing database file; a file that is not a database fails here.
    static Result<std::unique_ptr<Connection>> open(
        const std::string& path, const ConnectionSettings& settings);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement and answers its rows: the JSON text of an array of row objects.
    Result<std::string> select_text(const std::string& query, const Json& values);

    // Runs one statement and answers [rows changed, last inserted row id] as JSON text.
    Result<std::string> execute_text(const std::string& query, const Json& values);

    // Runs the statements in order inside one transaction begun IMMEDIATE: commits when all
    // succeed and answers the JSON text of the list of their results (rows as select answers
    // them when the statement has result columns, else as execute answers); rolls everything
    // back when one fails, answering "statement {i}: {its error}".
    Result<std::string> batch_text(const std::vector<Statement>& statements);

    // select_text and execute_text read back into values.
    Result<Json> select(const std::string& query, const Json& values);
    Result<Json> execute(const std::string& query, const Json& values);

    // Runs every statement of the text in order, without parameters. For the host's own
    // statements: nothing is refused here.
    Result<> execute_batch(const std::string& sql);

    // Whether the connection can be handed to a new caller: it is open and no transaction
    // of an earlier caller is left open on it.
    bool ping() const;

    // Ends the caller's statement running on the connection as soon as SQLite can, and fails every
    // caller's statement that starts afterwards ("interrupted"), until clear_interrupt(); the host's
    // own statements that start afterwards (rolling back, for one) still run. Callable from any
    // thread while the connection is open.
    void interrupt();
    // Lets callers' statements run again; for the thread that uses the connection, between callers.
    void clear_interrupt();

    sqlite3* handle() const { return db_; }

private:
    enum class Answer { rows, changes, by_columns };

    Connection(sqlite3* db, std::size_t cache_size);

    static int authorize(
        void* self, int action, const char* first, const char* second, const char*, const char*);
    // SQLite's progress handler: a statement ends as interrupted when it answers non-zero.
    static int check_interrupt(void* self);
    // Runs the statement and appends its answer's JSON text to `out`.
    Result<> run(const std::string& query, const Json& values, Answer answer, std::string& out);
    Result<> write_rows(sqlite3_stmt* statement, std::string& out);
    void write_changes(std::int64_t total_before, std::string& out) const;
    // The error of the last call: the reason a statement was refused, or SQLite's error.
    std::string last_error();

    // The query's one statement, from the cache or freshly prepared; nullptr when the text
    // holds no statement at all (only blanks or comments).
    Result<sqlite3_stmt*> prepare(const std::string& query);
    Result<> step_all(sqlite3_stmt* statement, const std::function<void()>& on_row);

    sqlite3* db_;
    StatementCache cache_;
    bool trusted_ = false; // set while the host's own statements run
    std::atomic<bool> interrupted_ = false;
    std::optional<std::string> refusal_; // why the authorizer refused the last statement
};

} // namespace pirm::sql
