// The SQL service against the raw SQLite C API on the same statements over the real schema:
// BM_Raw* keep one prepared statement and read the columns; BM_Connection* add the JSON binding
// and the answer's JSON text on the calling thread; BM_Service* go the whole way of a page call
// (the connection's thread, the answer back on the main loop as the text for the web view).
#include "migrations/migration.h"
#include "services/sql/connection.h"
#include "services/sql/database_file.h"
#include "services/sql/migrator.h"
#include "services/sql/sql_service.h"
#include "src/bridge_message.h"
#include "tests/support/loop_host.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using pirm::Json;

// The row numbers used below, 1234 and 99, must stay under this count, and it must be at least 100
// for the page query to fill its limit.
constexpr int kTransactions = 2000;

const std::string kSelectOne
    = "select \"id\", \"title\", \"description\", \"date\", \"payee\", \"is_temporary\", "
      "\"amount\", \"balance\", \"order\", \"category_id\", \"sub_category_id\", "
      "\"account_id\" from \"transactions\" where \"transactions\".\"id\" = ? limit ?";
// The sort matches how the rows are generated: with 2000 rows and a limit of 100 it returns
// numbers 1999 down to 1900.
const std::string kSelectPage
    = "select \"id\", \"title\", \"description\", \"date\", \"payee\", \"is_temporary\", "
      "\"amount\", \"balance\", \"order\", \"category_id\", \"sub_category_id\", "
      "\"account_id\" from \"transactions\" where \"transactions\".\"account_id\" = ? "
      "order by \"transactions\".\"date\" desc, \"transactions\".\"order\" desc limit ?";
const std::string kUpdate = "update \"transactions\" set \"balance\" = ? where \"transactions\".\"id\" = ?";

// Builds a fixed-length id of 24 characters, a "t" and the number padded with zeros to 23 digits:
// 1234 becomes 19 zeros and then 1234 after the "t". With the terminating zero it takes 25 of the
// 32 bytes.
std::string transaction_id(int n)
{
    char id[32];
    std::snprintf(id, sizeof id, "t%023d", n);
    return id;
}

// A migrated database in the program's folder of a fresh data home, holding one account and
// its transactions.
class Database {
public:
    Database()
    {
        pirm::Folders folders;
        folders.data_home = folder_.path().string();
        path_ = pirm::sql::database_path(folders, pirm::make_app_config().identifier, "sqlite:app.db")
                    .value()
                    .string();
        (void)pirm::sql::create_database_if_missing(path_);
        // This connection is only for filling the database and ends with the constructor. The
        // migrations must run before the inserts, which need their tables.
        auto connection = std::move(*pirm::sql::Connection::open(path_, {}));
        (void)pirm::sql::run_migrations(*connection, pirm::load_migrations());
        (void)connection->execute_batch("BEGIN; INSERT INTO accounts VALUES ('a1', 'Main', 'EUR');");
        // Three transactions share a day and `order` tells them apart. Number 1234 falls on day
        // 411 with order 1 and a balance of -42.5 * 1235 = -52487.5. The surrounding BEGIN and
        // COMMIT make all the inserts one transaction, sparing a commit for each row.
        for (int n = 0; n < kTransactions; ++n) {
            (void)connection->execute("INSERT INTO transactions (id, title, description, date, payee, "
                                      "amount, balance, \"order\", account_id)"
                                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {transaction_id(n), "Groceries", "weekly shop", 1700000000 + (n / 3) * 86400, "Market", -42.5,
                    -42.5 * (n + 1), n % 3, "a1"});
        }
        (void)connection->execute_batch("COMMIT");
    }

    const std::string& path() const { return path_; }
    std::string data_home() const { return folder_.path().string(); }

private:
    pirm::testing::TempFolder folder_;
    std::string path_;
};

// Built on the first call and then shared by all the benchmarks, including their repeated runs.
// Callers reach it before their timed loop, so the filling is not measured. The updates persist,
// but they touch only row 99, which neither select returns.
Database& database()
{
    static Database shared;
    return shared;
}

// --- raw C API ---

void read_row(sqlite3_stmt* statement)
{
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        // Chooses the getter by the type of the value in this row, not by a declared column type.
        // Nulls and blobs are passed over.
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
            break;
        case SQLITE_TEXT:
            // The text is asked for before its length, so that the byte count is that of the UTF-8
            // form just fetched.
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
            benchmark::DoNotOptimize(sqlite3_column_bytes(statement, column));
            break;
        default:
            break;
        }
    }
}

// Opening and preparing happen once, outside the timing; an iteration is bind, step through the
// rows and reset. `limit` is bound as a double, which SQLite accepts for LIMIT as long as it
// converts to an integer without loss, as 100.0 does.
void raw_select(benchmark::State& state, const std::string& sql, const std::string& key, double limit)
{
    sqlite3* db = nullptr;
    // NOMUTEX drops the handle's own lock, which is fine only while one thread at a time uses it.
    sqlite3_open_v2(database().path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    // SQLite keeps this setting per connection, so it has to be set again after each open.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    std::size_t rows = 0;
    for (auto _ : state) {
        sqlite3_bind_text(statement, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(statement, 2, limit);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            read_row(statement);
            ++rows;
        }
        // A statement that has been stepped refuses new bindings until it is reset, so the next
        // pass depends on this.
        sqlite3_reset(statement);
    }
    // Average rows per pass, a check that the query found its data: 1 for the single row, 100 for
    // the page.
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
    // Finalize comes first: `sqlite3_close` refuses to close a connection that still has
    // statements.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

void BM_RawSelectOne(benchmark::State& state)
{
    raw_select(state, kSelectOne, transaction_id(1234), 1);
}
void BM_RawSelectPage(benchmark::State& state)
{
    raw_select(state, kSelectPage, "a1", 100);
}

void BM_RawExecuteUpdate(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(database().path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db, kUpdate.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    const std::string id = transaction_id(99);
    double balance = 0;
    for (auto _ : state) {
        // The balance goes up by one on each pass, so the row gets a new value each time. There is
        // no BEGIN, so each step is a transaction of its own and its commit is part of the
        // measured time.
        sqlite3_bind_double(statement, 1, balance += 1);
        sqlite3_bind_text(statement, 2, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        // One step completes an UPDATE, as it returns no rows.
        sqlite3_step(statement);
        benchmark::DoNotOptimize(sqlite3_changes64(db));
        benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// --- one connection, on the calling thread ---

void BM_ConnectionSelectOne(benchmark::State& state)
{
    // Opened before the loop, so only the binding, the query and the making of the text are timed.
    auto connection = std::move(*pirm::sql::Connection::open(database().path(), {}));
    // Parameters in the order of the question marks: the id, then the limit.
    const Json values = {transaction_id(1234), 1};
    for (auto _ : state) {
        benchmark::DoNotOptimize(connection->select_text(kSelectOne, values));
    }
}

void BM_ConnectionSelectPage(benchmark::State& state)
{
    auto connection = std::move(*pirm::sql::Connection::open(database().path(), {}));
    const Json values = {"a1", 100};
    for (auto _ : state) {
        benchmark::DoNotOptimize(connection->select_text(kSelectPage, values));
    }
}

void BM_ConnectionExecuteUpdate(benchmark::State& state)
{
    auto connection = std::move(*pirm::sql::Connection::open(database().path(), {}));
    double balance = 0;
    for (auto _ : state) {
        // The new balance comes first and the id second, as in the statement.
        benchmark::DoNotOptimize(connection->execute_text(kUpdate, {balance += 1, transaction_id(99)}));
    }
}

// --- the whole service, as the page calls it ---

class ServiceCaller {
public:
    // The name "sqlite:app.db" ties the migrations, this load and the later queries together.
    // Loading here keeps it out of the timed loop and must precede the first query.
    ServiceCaller()
        : host_(folders())
        , service_(pirm::sql::MigrationLists{{"sqlite:app.db", pirm::load_migrations()}})
    {
        (void)service_.init(Json::object(), host_);
        (void)call("load", {{"db", "sqlite:app.db"}});
    }

    pirm::Result<Json> call(const std::string& command, Json args)
    {
        return pirm::testing::call(service_, host_, command, std::move(args));
    }

    // One call as the page's bridge makes it: the answer arrives on the main loop as the text
    // handed to the web view.
    pirm::Result<std::string> call_text(const std::string& command, Json args)
    {
        // Empty until one of the two callbacks below fills it. They hold it by reference, so this
        // function must not return before the answer is in.
        std::optional<pirm::Result<std::string>> answer;
        pirm::Reply reply(
            [&](pirm::Result<Json> value) {
                // An error stays an error here instead of becoming reply text, so that the caller
                // can stop the benchmark with its message.
                answer = value ? pirm::Result<std::string>(pirm::bridge_reply_text(value))
                               : tl::unexpected(value.error());
            },
            [&](std::string json) { answer = pirm::bridge_reply_text_of_json(json); });
        service_.invoke(pirm::Invocation{command, std::move(args), "main", std::move(reply)});
        // Turns the main loop until the answer is there; the reply is delivered through that loop,
        // so merely blocking would wait forever.
        host_.run_until([&] { return answer.has_value(); });
        return std::move(*answer);
    }

private:
    // Static, because it runs while the first member is still being built. It points the service
    // at the shared database's data home, so it works on the same file as the other benchmarks.
    static pirm::Folders folders()
    {
        pirm::Folders folders;
        folders.data_home = database().data_home();
        return folders;
    }

    // The host is declared first so that it is there before the service and is destroyed after it.
    pirm::testing::LoopHost host_;
    pirm::sql::SqlService service_;
};

// `values` makes the parameters of each call.
void service_calls(benchmark::State& state, const std::string& command, const std::string& query,
    const std::function<Json()>& values)
{
    ServiceCaller caller;
    for (auto _ : state) {
        // Building the arguments, `values()` included, falls inside the timing as part of the
        // call.
        auto answer
            = caller.call_text(command, {{"db", "sqlite:app.db"}, {"query", query}, {"values", values()}});
        if (!answer) {
            state.SkipWithError(answer.error().message.c_str());
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
}

void BM_ServiceSelectOne(benchmark::State& state)
{
    const Json values = {transaction_id(1234), 1};
    // Hands out a copy each time, as the call moves its arguments away.
    service_calls(state, "select", kSelectOne, [&] { return values; });
}

void BM_ServiceSelectPage(benchmark::State& state)
{
    const Json values = {"a1", 100};
    service_calls(state, "select", kSelectPage, [&] { return values; });
}

void BM_ServiceExecuteUpdate(benchmark::State& state)
{
    double balance = 0;
    const std::string id = transaction_id(99);
    // Each call raises the balance, so the service writes a new value every time, like the other
    // two update benchmarks.
    service_calls(state, "execute", kUpdate, [&] { return Json{balance += 1, id}; });
}

} // namespace

// Registered by statement, so the raw, connection and service results print one below the other.
// The service ones go by wall-clock time because their query runs on another thread, whose work
// the calling thread's CPU time would leave out.
BENCHMARK(BM_RawSelectOne);
BENCHMARK(BM_ConnectionSelectOne);
BENCHMARK(BM_ServiceSelectOne)->UseRealTime();
BENCHMARK(BM_RawSelectPage);
BENCHMARK(BM_ConnectionSelectPage);
BENCHMARK(BM_ServiceSelectPage)->UseRealTime();
BENCHMARK(BM_RawExecuteUpdate);
BENCHMARK(BM_ConnectionExecuteUpdate);
BENCHMARK(BM_ServiceExecuteUpdate)->UseRealTime();

BENCHMARK_MAIN();
