#include "services/sql/connection.h"

#include "services/sql/binding.h"
#include "services/sql/errors.h"
#include "services/sql/json_text.h"
#include "services/sql/row_writer.h"
#include "services/sql/statement_guard.h"

#include <cstdint>
#include <sqlite3.h>
#include <string_view>
#include <utility>

namespace pirm::sql {

namespace {

// Leaves a (cached) statement ready for its next use whatever happened to it.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement)
        : statement_(statement)
    {
    }
    ~ResetOnExit()
    {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

// How many of SQLite's virtual machine steps a statement runs between two looks at the
// connection's interrupt: often enough to end at once, seldom enough to cost nothing.
constexpr int kStepsBetweenInterruptChecks = 1000;

bool only_blanks(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

Result<> check_no_values(const Json& values)
{
    if (!values.empty()) {
        return fail(
            "the query takes 0 parameters but " + std::to_string(values.size()) + " values were given");
    }
    return {};
}

// Lets the host's own statements through the authorizer while it lives.
class Trusted {
public:
    explicit Trusted(bool& flag)
        : flag_(flag)
        , before_(flag)
    {
        flag_ = true;
    }
    ~Trusted() { flag_ = before_; }
    Trusted(const Trusted&) = delete;
    Trusted& operator=(const Trusted&) = delete;

private:
    bool& flag_;
    bool before_;
};

} // namespace

Connection::Connection(sqlite3* db, std::size_t cache_size)
    : db_(db)
    , cache_(cache_size)
{
}

Connection::~Connection()
{
    cache_.clear();
    sqlite3_close_v2(db_);
}

Result<std::unique_ptr<Connection>> Connection::open(
    const std::string& path, const ConnectionSettings& settings)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int opened = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (db == nullptr) {
        return fail(database_error(opened, sqlite3_errstr(opened)));
    }
    std::unique_ptr<Connection> connection(new Connection(db, settings.statement_cache_size));
    if (opened != SQLITE_OK) {
        return fail(database_error(db));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(settings.busy_timeout.count()));
    sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, settings.max_variables);
    sqlite3_set_authorizer(db, &Connection::authorize, connection.get());
    // sqlite3_interrupt alone ends only the statements running at the moment of the call; the
    // handler also ends a caller's statement that starts while the interrupt holds.
    sqlite3_progress_handler(
        db, kStepsBetweenInterruptChecks, &Connection::check_interrupt, connection.get());
    // Defensive mode keeps statements from corrupting the file (writable_schema and the like).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    // Reading the schema version touches the file, so one that is not a database fails now.
    if (auto set_up = connection->execute_batch("PRAGMA foreign_keys = ON; PRAGMA schema_version;");
        !set_up) {
        return tl::unexpected(set_up.error());
    }
    if (settings.on_open) {
        settings.on_open(db);
    }
    return connection;
}

int Connection::authorize(
    void* self, int action, const char* first, const char* second, const char*, const char*)
{
    auto* connection = static_cast<Connection*>(self);
    if (connection->trusted_) {
        return SQLITE_OK;
    }
    if (auto reason = refusal(action, first, second)) {
        connection->refusal_ = std::move(reason);
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

int Connection::check_interrupt(void* self)
{
    auto* connection = static_cast<Connection*>(self);
    return connection->interrupted_.load() && !connection->trusted_ ? 1 : 0;
}

void Connection::interrupt()
{
    interrupted_ = true;
    sqlite3_interrupt(db_);
}

void Connection::clear_interrupt()
{
    interrupted_ = false;
}

std::string Connection::last_error()
{
    if (auto reason = std::exchange(refusal_, std::nullopt)) {
        return std::move(*reason);
    }
    return database_error(db_);
}

Result<sqlite3_stmt*> Connection::prepare(const std::string& query)
{
    refusal_.reset();
    if (sqlite3_stmt* cached = cache_.find(query)) {
        return cached;
    }
    if (query.find('\0') != std::string::npos) {
        return fail("the query holds a zero byte");
    }
    const char* end = query.data() + query.size();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // The length includes the terminating zero, which spares SQLite a copy of the text.
    if (sqlite3_prepare_v3(db_, query.c_str(), static_cast<int>(query.size() + 1), SQLITE_PREPARE_PERSISTENT,
            &statement, &tail)
        != SQLITE_OK) {
        return fail(last_error());
    }
    // Whatever follows the statement may only be blanks, comments and empty statements.
    while (tail != nullptr && tail < end && !only_blanks(std::string_view(tail, end - tail))) {
        sqlite3_stmt* next = nullptr;
        const char* next_tail = nullptr;
        const int prepared = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &next, &next_tail);
        if (prepared != SQLITE_OK || next != nullptr || next_tail == tail) {
            std::string error
                = prepared != SQLITE_OK ? last_error() : "the query holds more than one statement";
            sqlite3_finalize(next);
            sqlite3_finalize(statement);
            return fail(std::move(error));
        }
        tail = next_tail;
    }
    if (statement != nullptr) {
        cache_.insert(query, statement);
    }
    return statement;
}

Result<> Connection::step_all(sqlite3_stmt* statement, const std::function<void()>& on_row)
{
    for (;;) {
        const int stepped = sqlite3_step(statement);
        if (stepped == SQLITE_DONE) {
            return {};
        }
        if (stepped != SQLITE_ROW) {
            return fail(last_error()); // a statement SQLite prepares again is checked again
        }
        if (on_row) {
            on_row();
        }
    }
}

Result<std::string> Connection::select_text(const std::string& query, const Json& values)
{
    std::string out;
    return run(query, values, Answer::rows, out).map([&] { return std::move(out); });
}

Result<std::string> Connection::execute_text(const std::string& query, const Json& values)
{
    std::string out;
    return run(query, values, Answer::changes, out).map([&] { return std::move(out); });
}

Result<Json> Connection::select(const std::string& query, const Json& values)
{
    return select_text(query, values).map([](const std::string& text) { return Json::parse(text); });
}

Result<Json> Connection::execute(const std::string& query, const Json& values)
{
    return execute_text(query, values).map([](const std::string& text) { return Json::parse(text); });
}

Result<> Connection::run(const std::string& query, const Json& values, Answer answer, std::string& out)
{
    // SQLite forgets an interrupt when a statement starts, and a statement too short to reach
    // the progress handler would run to its end.
    if (interrupted_.load()) {
        return fail(database_error(SQLITE_INTERRUPT, sqlite3_errstr(SQLITE_INTERRUPT)));
    }
    auto prepared = prepare(query);
    if (!prepared) {
        return tl::unexpected(prepared.error());
    }
    sqlite3_stmt* statement = *prepared;
    if (statement == nullptr) {
        return check_no_values(values).map([&] {
            if (answer == Answer::rows) {
                out.append("[]");
            } else {
                write_changes(sqlite3_total_changes64(db_), out);
            }
        });
    }
    ResetOnExit reset(statement);
    if (auto bound = bind_values(statement, values); !bound) {
        return tl::unexpected(bound.error());
    }
    if (answer == Answer::rows || (answer == Answer::by_columns && sqlite3_column_count(statement) > 0)) {
        return write_rows(statement, out);
    }
    const auto before = sqlite3_total_changes64(db_);
    return step_all(statement, {}).map([&] { write_changes(before, out); });
}

Result<> Connection::write_rows(sqlite3_stmt* statement, std::string& out)
{
    out.push_back('[');
    std::optional<RowWriter> writer; // made at the first row: SQLite may prepare the statement again
    auto stepped = step_all(statement, [&] {
        if (writer) {
            out.push_back(',');
        } else {
            writer.emplace(statement);
        }
        writer->write(out);
    });
    out.push_back(']');
    return stepped;
}

// [rows changed, last inserted row id]. sqlite3_changes64 keeps the count of the last INSERT,
// UPDATE or DELETE; a statement that changed nothing (a schema change, an update that matched no
// row) changed 0 rows.
void Connection::write_changes(std::int64_t total_before, std::string& out) const
{
    const std::uint64_t changed = sqlite3_total_changes64(db_) != total_before
        ? static_cast<std::uint64_t>(sqlite3_changes64(db_))
        : 0;
    out.push_back('[');
    append_json_number(out, changed);
    out.push_back(',');
    append_json_number(out, static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_)));
    out.push_back(']');
}

Result<std::string> Connection::batch_text(const std::vector<Statement>& statements)
{
    std::string out = "[";
    if (statements.empty()) {
        return out + "]";
    }
    if (auto begun = execute_batch("BEGIN IMMEDIATE"); !begun) {
        return tl::unexpected(begun.error());
    }
    // Whatever ends the batch early, nothing of it stays applied.
    struct RollBack {
        Connection& connection;
        bool committed = false;
        ~RollBack()
        {
            if (!committed && sqlite3_get_autocommit(connection.db_) == 0) {
                (void)connection.execute_batch("ROLLBACK");
            }
        }
    } roll_back{*this};
    for (std::size_t i = 0; i < statements.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
        }
        if (auto ran = run(statements[i].query, statements[i].values, Answer::by_columns, out); !ran) {
            return fail("statement " + std::to_string(i) + ": " + ran.error().message);
        }
    }
    if (auto committed = execute_batch("COMMIT"); !committed) {
        return tl::unexpected(committed.error());
    }
    roll_back.committed = true;
    out.push_back(']');
    return out;
}

Result<> Connection::execute_batch(const std::string& sql)
{
    Trusted trusted(trusted_);
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail(database_error(db_));
    }
    return {};
}

bool Connection::ping() const
{
    return db_ != nullptr && sqlite3_get_autocommit(db_) != 0;
}

} // namespace pirm::sql
