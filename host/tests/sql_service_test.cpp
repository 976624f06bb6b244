/*
 * Drives SqlService the way a page does, by command name and JSON arguments, and checks the
 * answers and the files left behind. start() builds a host and a service over a data folder, and
 * the small helpers wait for one answer each; invoke() instead leaves the answer in a slot, so a
 * test can have many calls under way and then let host_->run_until deliver their answers. The gate
 * and the spinner, installed as connections open, hold statements at a known point while a test
 * closes, reloads, exits or replaces the page. The other tests check texts, answer shapes and
 * settings, one call after another.
 */
#include "migrations/migration.h"
#include "services/sql/connection.h"
#include "services/sql/database_file.h"
#include "services/sql/errors.h"
#include "services/sql/sql_service.h"
#include "services/sql/statement_guard.h"
#include "tests/support/loop_host.h"
#include "tests/support/sql_gate.h"
#include "tests/support/sql_spinner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using pirm::Json;
using pirm::Result;
using pirm::sql::SqlService;
namespace fs = std::filesystem;

// start() files the program's migrations under this same URL, and the two must stay alike for a
// load to find them. It is Json so that it can stand in the arguments and be compared with the
// answer of a load, which is the URL itself.
const Json kApp = "sqlite:app.db";

// The members are destroyed from the last to the first: the service goes while the host, the gate
// and the spinner that it and its connections use still exist. The destructor's body runs before
// that and so ends endless statements in time.
class SqlServiceTest : public ::testing::Test {
protected:
    SqlServiceTest() { start(folder_.path().string()); }
    // A statement left spinning ends, so that the service's exit cannot hold the test's end.
    ~SqlServiceTest() override { spinner_.release(); }

    void start(const std::string& data_home, bool migrate_ahead = false)
    {
        // The old service goes first, as it was set up with the host that is replaced below.
        // Calling start() again on the same folder is how tests play the next start of the
        // program: a new service over the same files.
        service_.reset();
        pirm::Folders folders;
        folders.data_home = data_home;
        host_ = std::make_unique<pirm::testing::LoopHost>(folders);
        service_ = std::make_unique<SqlService>(
            pirm::sql::MigrationLists{{"sqlite:app.db", pirm::load_migrations()}}, with_connections(),
            migrate_ahead);
        ASSERT_TRUE(service_->init(Json::object(), *host_));
    }

    // Pool settings whose connections have the gate and the spinner.
    pirm::sql::PoolOptions with_connections(std::size_t most = pirm::sql::PoolOptions{}.max_connections)
    {
        pirm::sql::PoolOptions options;
        options.max_connections = most;
        // SQL functions belong to one connection, so gate and spinner are installed anew in each
        // that opens. The hook points to the fixture, which therefore has to outlive the service.
        options.connection.on_open = [this](sqlite3* db) {
            gate_.install(db);
            spinner_.install(db);
        };
        return options;
    }

    // Serves anew, with these settings and migration lists, on the same host.
    void serve(pirm::sql::PoolOptions options, pirm::sql::MigrationLists migrations = {})
    {
        // Tests that pass just options give no migration list, so they create the tables they need
        // themselves. The assignment ends the old service before the new one's init runs.
        service_ = std::make_unique<SqlService>(std::move(migrations), std::move(options));
        ASSERT_TRUE(service_->init(Json::object(), *host_));
    }

    Result<Json> call(const std::string& command, Json args)
    {
        return pirm::testing::call(*service_, *host_, command, std::move(args));
    }

    Json ok(const std::string& command, Json args)
    {
        // A failed call is reported and answered as null, so the test runs on and later checks can
        // show what else is off.
        auto answer = call(command, std::move(args));
        EXPECT_TRUE(answer) << command << ": " << (answer ? "" : answer.error().message);
        return answer ? *answer : Json();
    }

    std::string error(const std::string& command, Json args)
    {
        auto answer = call(command, std::move(args));
        EXPECT_FALSE(answer) << command << " answered " << (answer ? answer->dump() : "");
        // An unexpected success answers the empty text, which then fails the caller's comparison
        // too.
        return answer ? "" : answer.error().message;
    }

    Json select(const std::string& query, Json values = Json::array())
    {
        return ok("select", {{"db", kApp}, {"query", query}, {"values", std::move(values)}});
    }

    Json execute(const std::string& query, Json values = Json::array())
    {
        return ok("execute", {{"db", kApp}, {"query", query}, {"values", std::move(values)}});
    }

    // Invokes a command without waiting; its answer lands in the slot.
    void invoke(
        const std::string& command, Json args, std::optional<Result<Json>>& slot, std::string window = "main")
    {
        // The callback keeps a reference to the slot, which has to stay at its address until the
        // answer arrives: tests with many calls size their vectors before the first one. The
        // window tells whose page made the call; page_replaced() goes by it.
        service_->invoke(pirm::Invocation{command, std::move(args), std::move(window),
            [&slot](Result<Json> answer) { slot = std::move(answer); }});
    }

    // The service adds the folder com.user.pirm to the data home by itself; tests use this path to
    // prepare, spoil or inspect the file without going through it.
    fs::path database() const { return folder_.path() / "com.user.pirm" / "app.db"; }

    pirm::testing::TempFolder folder_;
    pirm::testing::Gate gate_;
    pirm::testing::Spinner spinner_;
    std::unique_ptr<pirm::testing::LoopHost> host_;
    std::unique_ptr<SqlService> service_;
};

TEST_F(SqlServiceTest, FirstLoadCreatesAndMigratesTheDatabaseOnce)
{
    // Neither folder exists, so the load has to create the whole path before the file.
    start((folder_.path() / "not" / "yet").string());
    EXPECT_EQ(ok("load", {{"db", kApp}}), kApp);
    const auto file = folder_.path() / "not" / "yet" / "com.user.pirm" / "app.db";
    ASSERT_TRUE(fs::exists(file));

    const Json tables = select("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
    EXPECT_EQ(tables.dump(),
        R"([{"name":"_pirm_migrations"},{"name":"accounts"},{"name":"categories"},)"
        R"({"name":"sub_categories"},{"name":"transactions"},{"name":"widgets"}])");
    EXPECT_EQ(select("PRAGMA journal_mode").dump(), R"([{"journal_mode":"wal"}])");
    const std::string record
        = "SELECT version, description, installed_on, execution_time FROM _pirm_migrations";
    // installed_on and execution_time are part of what is kept, so the comparison at the end would
    // notice a migration that ran again or a row written anew.
    const Json recorded = select(record);
    ASSERT_EQ(recorded.size(), 1u);

    EXPECT_EQ(ok("load", {{"db", kApp}}), kApp) << "a second load in the process";
    start((folder_.path() / "not" / "yet").string()); // the next start of the program
    EXPECT_EQ(ok("load", {{"db", kApp}}), kApp);
    EXPECT_EQ(select(record), recorded);
}

TEST_F(SqlServiceTest, MigratingAheadLeavesTheFirstLoadADatabaseReadyOrItsFailure)
{
    const std::string record = "SELECT count(*) AS n FROM _pirm_migrations";
    // Migrated by the task that init starts, before any load: the file shows the record.
    start(folder_.path().string(), true);
    // Looks at the file over a connection of its own, because asking the service would mean a load
    // and hide whether init did the work. A missing file or table leaves `count` at 0, which reads
    // as not yet.
    const auto migrated = [this] {
        sqlite3* db = nullptr;
        int count = 0;
        if (sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_exec(
                db, "SELECT count(*) FROM _pirm_migrations",
                [](void* out, int, char** values, char**) {
                    *static_cast<int*>(out) = std::atoi(values[0]);
                    return 0;
                },
                &count, nullptr);
        }
        // Also runs when opening failed: SQLite usually hands out a handle even then, and closing
        // a null one does nothing.
        sqlite3_close_v2(db);
        return count == 1;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!migrated() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(migrated()) << "no load was asked for";
    EXPECT_EQ(ok("load", {{"db", kApp}}), kApp);
    EXPECT_EQ(select(record).dump(), R"([{"n":1}])");

    // A database the migration refuses: the first load waits for the attempt and answers it.
    pirm::testing::TempFolder refused_home;
    const auto refused_file = refused_home.path() / "com.user.pirm" / "app.db";
    fs::create_directories(refused_file.parent_path());
    ASSERT_TRUE(pirm::sql::create_database_if_missing(refused_file));
    {
        // The inner block closes this connection before the service opens the file. It leaves the
        // tables without a record of version 1, so the migration is tried and fails on `accounts`.
        auto connection = pirm::sql::Connection::open(refused_file.string(), {});
        ASSERT_TRUE((*connection)->execute_batch(pirm::load_migrations().at(0).sql));
    }
    start(refused_home.path().string(), true);
    EXPECT_EQ(error("load", {{"db", kApp}}),
        "while executing migration 1: error returned from database: (code: 1) table `accounts` already "
        "exists");
}

TEST_F(SqlServiceTest, RunsStatementsAndAnswersRowsInColumnOrder)
{
    ok("load", {{"db", kApp}});
    // An execute answers two numbers: the rows changed and the rowid of the connection's last
    // insert. Both inserts are the first in their tables, hence [1, 1] twice; the update at the
    // end matches no row and answers [0, 1], the 1 left over from the insert before.
    EXPECT_EQ(execute("INSERT INTO accounts (id, name, currency) VALUES (?, ?, ?)", {"a1", "Main", "EUR"}),
        Json::array({1, 1}));
    EXPECT_EQ(execute("INSERT INTO transactions (id, title, date, amount, balance, \"order\", account_id) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {"t1", "Rent", 1700000000, -950.5, -950.5, 0, "a1"}),
        Json::array({1, 1}));
    // Compared as text because the order of the keys is the point: title first, as in the query,
    // not sorted by name.
    EXPECT_EQ(
        select("SELECT title, amount, date, is_temporary, description FROM transactions WHERE account_id = ?",
            {"a1"})
            .dump(),
        R"([{"title":"Rent","amount":-950.5,"date":1700000000,"is_temporary":0,"description":null}])");
    EXPECT_EQ(select("SELECT * FROM accounts WHERE id = ?", {"none"}), Json::array());
    EXPECT_EQ(execute("UPDATE accounts SET name = ? WHERE id = ?", {"x", "none"}), Json::array({0, 1}));
}

struct ErrorCase {
    const char* command;
    Json args;
    std::string error;
};

TEST_F(SqlServiceTest, AnswersEveryFailureWithItsText)
{
    ok("load", {{"db", kApp}});
    execute("INSERT INTO accounts VALUES ('a1', 'Main', 'EUR')");
    const Json other = "sqlite:other.db";
    // Takes the query as Json, not as text, so that a case can also pass a number in its place.
    const auto statement = [](Json query, Json values = Json::array()) {
        return Json{{"db", kApp}, {"query", std::move(query)}, {"values", std::move(values)}};
    };
    // The URLs fail for another scheme, no scheme, no name, and a path that leads out of the
    // service's folder, upward or absolute. Three kinds of broken UTF-8 are tried: 0xff, which
    // cannot occur in it, 0xc3 without its continuation byte, and the three bytes of an encoded
    // surrogate.
    const std::vector<ErrorCase> cases = {
        {"select", {{"db", other}, {"query", "SELECT 1"}, {"values", Json::array()}},
            "database sqlite:other.db not loaded"},
        {"execute", {{"db", other}, {"query", "SELECT 1"}, {"values", Json::array()}},
            "database sqlite:other.db not loaded"},
        {"close", {{"db", other}}, "database sqlite:other.db not loaded"},
        {"load", {{"db", "mysql:app.db"}}, "invalid connection url: mysql:app.db"},
        {"load", {{"db", "app.db"}}, "invalid connection url: app.db"},
        {"load", {{"db", "sqlite:"}}, "invalid connection url: sqlite:"},
        {"load", {{"db", "sqlite:../outside.db"}}, "invalid connection url: sqlite:../outside.db"},
        {"load", {{"db", "sqlite:/tmp/elsewhere.db"}}, "invalid connection url: sqlite:/tmp/elsewhere.db"},
        {"select", statement("SELEC 1"),
            "error returned from database: (code: 1) near \"SELEC\": syntax error"},
        {"execute", statement("INSERT INTO accounts VALUES ('a1', 'Again', 'EUR')"),
            "error returned from database: (code: 1555) UNIQUE constraint failed: accounts.id"},
        {"execute", statement("INSERT INTO categories VALUES ('c1', 'Food', NULL, 'nobody')"),
            "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
        // Malformed arguments.
        {"load", Json::array({1}), "invalid arguments of command \"load\": expected an object"},
        {"load", Json::object(), "invalid argument \"db\" of command \"load\": missing"},
        {"load", {{"db", 5}}, "invalid argument \"db\" of command \"load\": expected a string"},
        {"select", {{"query", "SELECT 1"}, {"values", Json::array()}},
            "invalid argument \"db\" of command \"select\": missing"},
        {"select", {{"db", kApp}, {"values", Json::array()}},
            "invalid argument \"query\" of command \"select\": missing"},
        {"execute", statement(5), "invalid argument \"query\" of command \"execute\": expected a string"},
        {"select", statement("SELECT ?", "x"),
            "invalid argument \"values\" of command \"select\": expected an array"},
        {"select", statement("SELECT ?", {{{"k", "\xff"}}}),
            "invalid argument \"values\" of command \"select\": text is not valid UTF-8"},
        {"execute", statement("SELECT '\xc3('"),
            "invalid argument \"query\" of command \"execute\": text is not valid UTF-8"},
        {"load", {{"db", "sqlite:\xed\xa0\x80.db"}},
            "invalid argument \"db\" of command \"load\": text is not valid UTF-8"},
        {"close", {{"db", true}}, "invalid argument \"db\" of command \"close\": expected a string"},
    };
    for (const auto& c : cases) {
        // The replacing error handler is needed for the failure text: a plain dump throws on the
        // arguments that are not valid UTF-8.
        EXPECT_EQ(error(c.command, c.args), c.error)
            << c.command << " " << c.args.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    EXPECT_EQ(select("SELECT count(*) AS n FROM accounts").dump(), R"([{"n":1}])") << "still serving";
    // Seen from com.user.pirm, "../outside.db" would land here in the data home.
    EXPECT_FALSE(fs::exists(folder_.path() / "outside.db"));
}

// A closed database stays known to the service, hence kPoolClosed and not the text for one that
// was not loaded; a new load makes it usable again. A close without "db" covers all of them.
TEST_F(SqlServiceTest, ClosedPoolRefusesStatementsUntilLoadedAgain)
{
    ok("load", {{"db", kApp}});
    EXPECT_EQ(ok("close", {{"db", kApp}}), true);
    EXPECT_EQ(error("select", {{"db", kApp}, {"query", "SELECT 1"}, {"values", Json::array()}}),
        pirm::sql::kPoolClosed);
    EXPECT_EQ(ok("load", {{"db", kApp}}), kApp);
    EXPECT_EQ(select("SELECT 1 AS one").dump(), R"([{"one":1}])");
    EXPECT_EQ(ok("close", Json::object()), true) << "every database";
    EXPECT_EQ(error("execute", {{"db", kApp}, {"query", "SELECT 1"}, {"values", Json::array()}}),
        pirm::sql::kPoolClosed);
}

TEST_F(SqlServiceTest, RefusedDatabaseStaysRefusedOnEveryLoad)
{
    fs::create_directories(database().parent_path());
    ASSERT_TRUE(pirm::sql::create_database_if_missing(database()));
    {
        auto connection = pirm::sql::Connection::open(database().string(), {});
        ASSERT_TRUE((*connection)->execute_batch(pirm::load_migrations().at(0).sql)); // tables, no record
    }
    const std::string refused = "while executing migration 1: error returned from database: (code: 1) table "
                                "`accounts` already exists";
    EXPECT_EQ(error("load", {{"db", kApp}}), refused);
    // A failed load leaves nothing behind that statements could run on, unlike a closed database,
    // which answers with kPoolClosed.
    EXPECT_EQ(error("select", {{"db", kApp}, {"query", "SELECT 1"}, {"values", Json::array()}}),
        "database sqlite:app.db not loaded");
    EXPECT_EQ(error("load", {{"db", kApp}}), refused) << "not handed out unmigrated on a later load";
}

TEST_F(SqlServiceTest, LoadFailsWhenTheFolderOrFileIsUnusable)
{
    start("");
    EXPECT_EQ(error("load", {{"db", kApp}}), "No App config path was found!");

    const auto file_in_the_way = folder_.path() / "plain-file";
    // The temporary stream closes at the end of the statement, so the file is written before the
    // service looks at it.
    std::ofstream(file_in_the_way) << "x";
    start(file_in_the_way.string());
    EXPECT_EQ(error("load", {{"db", kApp}}), "Couldn't create app config dir");

    start(folder_.path().string());
    fs::create_directories(database().parent_path());
    std::ofstream(database()) << "this is not a database file, not at all, really not at all; no.";
    EXPECT_EQ(
        error("load", {{"db", kApp}}), "error returned from database: (code: 26) file is not a database");
}

TEST_F(SqlServiceTest, ReadersRunBesideAWriterAndASecondWriterWaits)
{
    ok("load", {{"db", kApp}});
    execute("CREATE TABLE t (a)");
    const auto args = [](const std::string& query) {
        return Json{{"db", kApp}, {"query", query}, {"values", Json::array()}};
    };
    std::optional<Result<Json>> first, second;
    invoke("execute", args("INSERT INTO t SELECT gate()"), first);
    ASSERT_TRUE(gate_.wait_held(1)); // the first writer holds the write lock
    invoke("execute", args("INSERT INTO t VALUES (2)"), second);
    std::vector<std::optional<Result<Json>>> readers(8);
    for (auto& reader : readers) {
        invoke("select", args("SELECT count(*) AS n FROM t"), reader);
    }
    // The readers have to finish while the gate is still closed: if they waited for the writer,
    // this would run into its time limit, as the gate opens only further down.
    ASSERT_TRUE(host_->run_until(
        [&] {
            return std::all_of(readers.begin(), readers.end(), [](const auto& r) { return r.has_value(); });
        },
        std::chrono::minutes(1)));
    for (const auto& reader : readers) {
        ASSERT_TRUE(*reader) << reader->error().message;
        EXPECT_EQ((*reader)->dump(), R"([{"n":0}])") << "readers see the last commit";
    }
    EXPECT_FALSE(first.has_value());

    gate_.open();
    ASSERT_TRUE(host_->run_until([&] { return first && second; }, std::chrono::minutes(1)));
    ASSERT_TRUE(*first) << first->error().message;
    ASSERT_TRUE(*second) << second->error().message;
    // The 1 is what gate() returned to the first writer.
    EXPECT_EQ(select("SELECT a FROM t ORDER BY a").dump(), R"([{"a":1},{"a":2}])");
}

TEST_F(SqlServiceTest, ExitClosesEveryPoolAndLaterCallsFail)
{
    ok("load", {{"db", kApp}});
    execute("INSERT INTO accounts VALUES ('a1', 'Main', 'EUR')");
    EXPECT_TRUE(fs::exists(database().string() + "-wal"));
    service_->on_exit();
    // A leftover connection would keep the -wal file alive, so its absence shows that on_exit
    // closed them all.
    EXPECT_FALSE(fs::exists(database().string() + "-wal"))
        << "the log is folded back when the last connection closes";
    EXPECT_EQ(error("select", {{"db", kApp}, {"query", "SELECT 1"}, {"values", Json::array()}}),
        pirm::sql::kPoolClosed);
}

TEST_F(SqlServiceTest, TransactionStatementsAreRefusedAndEachCallStaysItsOwnTransaction)
{
    ok("load", {{"db", kApp}});
    const std::string refused(pirm::sql::kTransactionRefused);
    // Lower case, leading blanks, a comment in front and the longer forms are there because a
    // plain comparison with the start of the text would let some through. The savepoint statements
    // count as transaction statements too.
    const char* statements[] = {"BEGIN", "begin immediate transaction", "  BEGIN EXCLUSIVE;", "COMMIT", "END",
        "ROLLBACK", "SAVEPOINT s", "RELEASE s", "ROLLBACK TO s", "/* c */ commit transaction"};
    for (const char* statement : statements) {
        for (const char* command : {"execute", "select"}) {
            EXPECT_EQ(
                error(command, {{"db", kApp}, {"query", statement}, {"values", Json::array()}}), refused)
                << command << " " << statement;
        }
    }
    // No COMMIT can be sent, so the insert has to be final when its call is answered; the
    // restarted service reads it back from the file.
    execute("INSERT INTO accounts VALUES ('a1', 'Main', 'EUR')");
    service_->on_exit();
    start(folder_.path().string());
    ok("load", {{"db", kApp}});
    EXPECT_EQ(select("SELECT id FROM accounts").dump(), R"([{"id":"a1"}])") << "committed by its own call";
}

// Just one of `answer` and `error` is filled, and an empty `error` selects the success branch. The
// ids are compared in both, because a failed batch must leave them as they were.
struct BatchCase {
    const char* name;
    Json statements;
    std::string answer;   // the answer's JSON text, or
    std::string error;    // the error text
    std::string accounts; // the accounts' ids afterwards
};

TEST_F(SqlServiceTest, BatchAppliesEveryStatementOrNone)
{
    ok("load", {{"db", kApp}});
    execute("INSERT INTO accounts VALUES ('a0', 'Zero', 'EUR')");
    const auto insert = [](const char* id) {
        return Json{{"query", "INSERT INTO accounts (id, name, currency) VALUES (?, ?, ?)"},
            {"values", {id, "Name", "EUR"}}};
    };
    const auto statement = [](const char* query) {
        return Json{{"query", query}, {"values", Json::array()}};
    };
    // Positions count from 0: the refused statement is the second of its batch.
    const std::string refused = "statement 1: " + std::string(pirm::sql::kTransactionRefused);
    // The cases share one database, so each starts from the ids the last one left: a0, then a0 and
    // a2. In the second case a1 gets rowid 2 behind a0; the update that changes it answers [1,2],
    // the one without a match [0,2]. Deleting a1 frees rowid 2, which a2 then receives, hence
    // [1,2] again. A statement that yields rows, RETURNING included, answers those rows in place
    // of the two numbers.
    const std::vector<BatchCase> cases = {
        {"empty", Json::array(), "[]", "", "a0"},
        {"writes and reads in order",
            {insert("a1"), statement("UPDATE accounts SET name = 'One' WHERE id = 'a1'"),
                statement("SELECT id, name FROM accounts WHERE id = 'a1'"),
                statement("UPDATE accounts SET name = 'x' WHERE id = 'none'"),
                statement("DELETE FROM accounts WHERE id = 'a1' RETURNING id"), insert("a2")},
            R"([[1,2],[1,2],[{"id":"a1","name":"One"}],[0,2],[{"id":"a1"}],[1,2]])", "", "a0,a2"},
        {"constraint in the middle", {insert("a3"), insert("a0"), insert("a4")}, "",
            "statement 1: error returned from database: (code: 1555) UNIQUE constraint failed: accounts.id",
            "a0,a2"},
        {"commit in the middle", {insert("a3"), statement("COMMIT"), insert("a4")}, "", refused, "a0,a2"},
        {"savepoint in the middle", {insert("a3"), statement("SAVEPOINT s"), insert("a4")}, "", refused,
            "a0,a2"},
        {"rollback in the middle", {insert("a3"), statement("ROLLBACK"), insert("a4")}, "", refused, "a0,a2"},
        {"syntax error last", {insert("a3"), insert("a4"), statement("INSERT INTO nowhere VALUES (1)")}, "",
            "statement 2: error returned from database: (code: 1) no such table: nowhere", "a0,a2"},
        {"values that do not fit", {insert("a3"), {{"query", "DELETE FROM accounts WHERE id = ?"}}}, "",
            "statement 1: the query takes 1 parameters but 0 values were given", "a0,a2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = call("batch", {{"db", kApp}, {"statements", c.statements}});
        if (c.error.empty()) {
            ASSERT_TRUE(answer) << answer.error().message;
            EXPECT_EQ(answer->dump(), c.answer);
        } else {
            ASSERT_FALSE(answer) << answer->dump();
            EXPECT_EQ(answer.error().message, c.error);
        }
        // The inner query sorts, so that group_concat meets the ids in a fixed order.
        EXPECT_EQ(
            select("SELECT group_concat(id) AS ids FROM (SELECT id FROM accounts ORDER BY id)")[0]["ids"],
            c.accounts);
    }
}

TEST_F(SqlServiceTest, BatchRefusesBadArgumentsWithoutAPosition)
{
    ok("load", {{"db", kApp}});
    // Here the text names the place inside the arguments, such as statements[1] or
    // statements[0].query, and has no "statement 1: " in front; that form is for a statement that
    // was refused or failed as SQL.
    const std::vector<ErrorCase> cases = {
        {"batch", {{"db", "sqlite:other.db"}, {"statements", Json::array()}},
            "database sqlite:other.db not loaded"},
        {"batch", {{"db", kApp}}, "invalid argument \"statements\" of command \"batch\": missing"},
        {"batch", {{"db", kApp}, {"statements", "SELECT 1"}},
            "invalid argument \"statements\" of command \"batch\": expected an array"},
        {"batch", {{"db", kApp}, {"statements", {{{"query", "SELECT 1"}}, 5}}},
            "invalid argument \"statements[1]\" of command \"batch\": expected an object"},
        {"batch", {{"db", kApp}, {"statements", {{{"values", Json::array()}}}}},
            "invalid argument \"statements[0].query\" of command \"batch\": missing"},
        {"batch", {{"db", kApp}, {"statements", {{{"query", "SELECT ?"}, {"values", 1}}}}},
            "invalid argument \"statements[0].values\" of command \"batch\": expected an array"},
        {"batch", {{"statements", Json::array()}}, "invalid argument \"db\" of command \"batch\": missing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error(c.command, c.args), c.error) << c.args.dump();
    }
    ok("close", {{"db", kApp}});
    EXPECT_EQ(error("batch", {{"db", kApp}, {"statements", Json::array({Json{{"query", "SELECT 1"}}})}}),
        pirm::sql::kPoolClosed);
}

// Writers that SQLite would make wait (or, without waiting, refuse as "database is locked") are
// run one at a time by the service, in the order they came.
TEST_F(SqlServiceTest, OverlappingWritesAllSucceedInTheOrderTheyCame)
{
    pirm::Folders folders;
    folders.data_home = folder_.path().string();
    pirm::sql::PoolOptions options;
    // With a timeout of 0 SQLite refuses a second writer at once instead of waiting, so an overlap
    // let through by the service would show as a failed answer.
    options.connection.busy_timeout = std::chrono::milliseconds(0);
    serve(options);
    ok("load", {{"db", kApp}});
    execute("CREATE TABLE t (n)");

    // Each third call, beginning with 0, is a batch, which makes 200 batches and 400 single
    // statements; both kinds have to share one queue for the order to hold. Each is followed by a
    // read, which may run beside the writes.
    constexpr int kWrites = 600;
    std::vector<std::optional<Result<Json>>> answers(kWrites);
    std::vector<std::optional<Result<Json>>> reads(kWrites);
    for (int i = 0; i < kWrites; ++i) {
        const Json args = i % 3 == 0
            ? Json{{"db", kApp},
                {"statements",
                    {{{"query", "INSERT INTO t VALUES (?)"}, {"values", {i}}},
                        {{"query", "SELECT count(*) FROM t"}}}}}
            : Json{{"db", kApp}, {"query", "INSERT INTO t VALUES (?)"}, {"values", {i}}};
        invoke(i % 3 == 0 ? "batch" : "execute", args, answers[i]);
        invoke("select", {{"db", kApp}, {"query", "SELECT count(*) AS n FROM t"}}, reads[i]);
    }
    ASSERT_TRUE(host_->run_until(
        [&] {
            const auto answered = [](const auto& a) { return a.has_value(); };
            return std::all_of(answers.begin(), answers.end(), answered)
                && std::all_of(reads.begin(), reads.end(), answered);
        },
        std::chrono::minutes(2)));
    for (int i = 0; i < kWrites; ++i) {
        // The text after << is evaluated only when the check fails, so error() is not asked of an
        // answer that succeeded.
        EXPECT_TRUE(*answers[i]) << i << ": " << answers[i]->error().message;
        EXPECT_TRUE(*reads[i]) << i << ": " << reads[i]->error().message;
    }
    // Rowids rise with each insert here, so sorting by them gives back the order in which the
    // writes ran, to be compared with 0,1,2 up to 599.
    const Json order
        = select("SELECT group_concat(n) AS n FROM (SELECT CAST(n AS INTEGER) AS n FROM t ORDER BY rowid)");
    std::string expected;
    for (int i = 0; i < kWrites; ++i) {
        expected.append(i ? "," : "").append(std::to_string(i));
    }
    EXPECT_EQ(order[0]["n"], expected);
}

struct RefusalCase {
    const char* command;
    std::string query;
    Json values;
    std::string error;
    std::string in_batch = {}; // the error inside a batch, when not "statement 0: " + error
};

TEST_F(SqlServiceTest, RefusesStatementsThatReachBeyondThePagesData)
{
    ok("load", {{"db", kApp}});
    const std::string other = (folder_.path() / "other.db").string();
    const auto pragma = [](const char* name) {
        return "pragma " + std::string(name) + " may not be changed: it is a setting of the database file";
    };
    const std::string files = pirm::sql::kOtherFileRefused;
    const std::vector<RefusalCase> cases = {
        {"execute", "ATTACH '" + other + "' AS other", Json::array(), files},
        {"execute", "ATTACH ? AS other", {other}, files},
        {"execute", "VACUUM INTO '" + other + "'", Json::array(), files,
            "statement 0: error returned from database: (code: 1) cannot VACUUM from within a transaction"},
        {"execute", "DETACH main", Json::array(), files},
        {"execute", "PRAGMA journal_mode = DELETE", Json::array(), pragma("journal_mode")},
        {"select", "PRAGMA main.journal_mode = MEMORY", Json::array(), pragma("journal_mode")},
        {"execute", "pragma Page_Size = 512", Json::array(), pragma("Page_Size")},
        {"execute", "PRAGMA synchronous = OFF", Json::array(), pragma("synchronous")},
        {"execute", "PRAGMA writable_schema = ON", Json::array(), pragma("writable_schema")},
        {"execute", "PRAGMA schema_version = 1", Json::array(), pragma("schema_version")},
        {"execute", "PRAGMA locking_mode = EXCLUSIVE", Json::array(), pragma("locking_mode")},
        {"execute", "PRAGMA incremental_vacuum", Json::array(), pragma("incremental_vacuum")},
        {"select", "SELECT fts3_tokenizer('simple')", Json::array(),
            "the function fts3_tokenizer is not allowed"},
        {"select", "SELECT fts3_tokenizer('simple', ?)", {"AAAAAAAA"},
            "the function fts3_tokenizer is not allowed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error(c.command, {{"db", kApp}, {"query", c.query}, {"values", c.values}}), c.error)
            << c.query;
        EXPECT_EQ(
            error("batch", {{"db", kApp}, {"statements", {{{"query", c.query}, {"values", c.values}}}}}),
            c.in_batch.empty() ? "statement 0: " + c.error : c.in_batch)
            << c.query;
    }
    // Nesting far deeper than a thread's stack could walk; built in place, as copying it would
    // recurse too.
    const std::string deep = std::string(100001, '[') + std::string(100001, ']'); // values and their item
    Json execute_args = {{"db", kApp}, {"query", "SELECT ?"}};
    execute_args["values"] = Json::parse(deep);
    EXPECT_EQ(error("execute", std::move(execute_args)),
        "invalid argument \"values\" of command \"execute\": arrays and objects nest deeper than 64 levels");
    Json batch_args = {{"db", kApp}, {"statements", {{{"query", "SELECT ?"}}}}};
    batch_args["statements"][0]["values"] = Json::parse(deep);
    EXPECT_EQ(error("batch", std::move(batch_args)),
        "invalid argument \"statements[0].values\" of command \"batch\": arrays and objects nest deeper "
        "than 64 levels");
    // Neither ATTACH nor VACUUM INTO got far enough to create the file.
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(select("PRAGMA journal_mode").dump(), R"([{"journal_mode":"wal"}])") << "reading stays allowed";
    // Still 4096, although a size of 512 was asked for above.
    EXPECT_EQ(select("PRAGMA page_size")[0]["page_size"], 4096);
    // An array is bound as its JSON text: 64 opening and 64 closing brackets make 128 characters.
    // The `values` array around it is not counted in the 64 levels.
    const Json nested = Json::parse(std::string(64, '[') + std::string(64, ']'));
    EXPECT_EQ(select("SELECT length(?) AS n", {nested})[0]["n"], 128) << "64 levels are allowed";
}

// A statement that SQLite prepares again after the schema changed answers its new columns.
TEST_F(SqlServiceTest, RowsCarryTheColumnsOfTheSchemaTheyWereReadFrom)
{
    serve(with_connections(1)); // the cached statement is met again on the same connection
    ok("load", {{"db", kApp}});
    execute("CREATE TABLE t (a)");
    execute("INSERT INTO t VALUES (1)");
    // The same text is run before and after the ALTER, so the second run meets the statement
    // cached with one column. Answering from the old column list would lose b; the existing row
    // gets its 2 from the default.
    EXPECT_EQ(select("SELECT * FROM t").dump(), R"([{"a":1}])");
    execute("ALTER TABLE t ADD COLUMN b DEFAULT 2");
    EXPECT_EQ(select("SELECT * FROM t").dump(), R"([{"a":1,"b":2}])");
    EXPECT_EQ(ok("batch", {{"db", kApp}, {"statements", {{{"query", "SELECT * FROM t"}}}}}).dump(),
        R"([[{"a":1,"b":2}]])");
}

// A second load replaces the pool; calls that were already handed to the old one still finish.
TEST_F(SqlServiceTest, ASecondLoadLetsTheCallsOnTheReplacedPoolFinish)
{
    // With one connection, the gate statement holds it and the select and the create after it
    // cannot run yet. All calls are sent before the gate opens, so the load meets a pool with work
    // both running and queued.
    serve(with_connections(1));
    ok("load", {{"db", kApp}});
    const auto args = [](const char* query) { return Json{{"db", kApp}, {"query", query}}; };
    std::optional<Result<Json>> held, waiting, write, loaded;
    invoke("select", args("SELECT gate() AS g"), held);
    ASSERT_TRUE(gate_.wait_held(1));
    invoke("select", args("SELECT 2 AS n"), waiting); // waits for the one connection
    invoke("execute", args("CREATE TABLE t (a)"), write);
    invoke("load", {{"db", kApp}}, loaded);
    gate_.open();
    ASSERT_TRUE(
        host_->run_until([&] { return held && waiting && write && loaded; }, std::chrono::minutes(1)));
    // value_or turns a refusal into a plain text, so the check fails with a readable difference
    // instead of reading a value that is not there.
    EXPECT_EQ(held->value_or("refused").dump(), R"([{"g":1}])");
    EXPECT_EQ(waiting->value_or("refused").dump(), R"([{"n":2}])");
    EXPECT_TRUE(*write) << write->error().message;
    EXPECT_EQ(loaded->value_or("refused"), kApp);
    EXPECT_EQ(select("SELECT count(*) AS n FROM t").dump(), R"([{"n":0}])") << "served by the new pool";
}

struct SettingCase {
    std::string query;
    const char* name; // as the statement spells it
};

// The host sets its connections up (foreign keys enforced); the page can read those settings but
// change none, so an account deleted afterwards still takes its transactions with it.
TEST_F(SqlServiceTest, ThePageReadsTheConnectionsSettingsButChangesNone)
{
    ok("load", {{"db", kApp}});
    const std::vector<SettingCase> cases = {
        {"PRAGMA foreign_keys = OFF", "foreign_keys"},
        {"pragma foreign_keys(0)", "foreign_keys"},
        {"PRAGMA main.foreign_keys = false", "foreign_keys"},
        {"/* off */ PrAgMa \"main\" . FOREIGN_KEYS\n=\t'no' -- now", "FOREIGN_KEYS"},
        {"PRAGMA query_only = 1", "query_only"},
        {"pragma query_only(true)", "query_only"},
        {"PRAGMA cache_size = 1", "cache_size"},
        {"pragma main.cache_size(-1)", "cache_size"},
        {"PRAGMA recursive_triggers = ON", "recursive_triggers"},
        {"pragma recursive_triggers(1)", "recursive_triggers"},
        {"PRAGMA defer_foreign_keys = 1", "defer_foreign_keys"},
        {"pragma defer_foreign_keys(yes)", "defer_foreign_keys"},
        {"PRAGMA ignore_check_constraints = 1", "ignore_check_constraints"},
        {"pragma ignore_check_constraints(1)", "ignore_check_constraints"},
        {"PRAGMA case_sensitive_like = 1", "case_sensitive_like"},
        {"pragma case_sensitive_like(1)", "case_sensitive_like"},
        {"PRAGMA trusted_schema = 1", "trusted_schema"},
        {"pragma trusted_schema(1)", "trusted_schema"},
        {"PRAGMA busy_timeout = 0", "busy_timeout"},
        {"PRAGMA temp_store = MEMORY", "temp_store"},
        {"pragma wal_checkpoint(TRUNCATE)", "wal_checkpoint"},
        // Settings of the whole process: last, as an accepted one would starve what follows.
        {"PRAGMA soft_heap_limit = 100000", "soft_heap_limit"},
        {"pragma soft_heap_limit(1)", "soft_heap_limit"},
        {"PRAGMA hard_heap_limit = 100000", "hard_heap_limit"},
        {"pragma hard_heap_limit(100000)", "hard_heap_limit"},
    };
    for (const auto& c : cases) {
        const std::string refused = "pragma " + std::string(c.name)
            + " may not be changed: it is a setting of the program's connections";
        for (const char* command : {"execute", "select"}) {
            EXPECT_EQ(error(command, {{"db", kApp}, {"query", c.query}, {"values", Json::array()}}), refused)
                << command << " " << c.query;
        }
        EXPECT_EQ(
            error("batch", {{"db", kApp}, {"statements", {{{"query", c.query}}}}}), "statement 0: " + refused)
            << c.query;
    }

    // Reading stays open, the settings' values and what a pragma reads with an argument alike.
    EXPECT_EQ(select("PRAGMA foreign_keys").dump(), R"([{"foreign_keys":1}])");
    // query_only was given 1 in two ways above and still reads 0.
    EXPECT_EQ(select("pragma main.query_only").dump(), R"([{"query_only":0}])");
    EXPECT_EQ(select("PRAGMA hard_heap_limit").dump(), R"([{"hard_heap_limit":0}])");
    EXPECT_EQ(select("PRAGMA soft_heap_limit").dump(), R"([{"soft_heap_limit":0}])");
    EXPECT_EQ(select("PRAGMA recursive_triggers").dump(), R"([{"recursive_triggers":0}])");
    EXPECT_EQ(select("SELECT foreign_keys FROM pragma_foreign_keys").dump(), R"([{"foreign_keys":1}])");
    EXPECT_EQ(select("SELECT name FROM pragma_table_info('accounts') ORDER BY cid").dump(),
        R"([{"name":"id"},{"name":"name"},{"name":"currency"}])");
    EXPECT_EQ(select("PRAGMA table_info(accounts)").size(), 3u);
    EXPECT_EQ(select("PRAGMA main.table_xinfo = 'accounts'").size(), 3u);
    // Two: the automatic index and transactions_date_order_unique.
    EXPECT_EQ(select("PRAGMA index_list(transactions)").size(), 2u);
    EXPECT_EQ(select("PRAGMA index_info(transactions_date_order_unique)").size(), 2u);
    // index_xinfo lists one row more than index_info, the rowid that SQLite keeps at the end of an
    // index entry: date, order and rowid make 3.
    EXPECT_EQ(select("PRAGMA index_xinfo(transactions_date_order_unique)").size(), 3u);
    EXPECT_EQ(select("PRAGMA foreign_key_list(transactions)").size(), 3u);
    EXPECT_EQ(select("PRAGMA integrity_check(5)").dump(), R"([{"integrity_check":"ok"}])");
    EXPECT_EQ(select("PRAGMA quick_check(accounts)").dump(), R"([{"quick_check":"ok"}])");
    EXPECT_EQ(select("PRAGMA table_list(accounts)").size(), 1u);

    // An account deleted after all of them still takes its transactions.
    const Json inserted = ok("batch",
        {{"db", kApp},
            {"statements",
                {{{"query", "INSERT INTO accounts VALUES ('a1', 'Main', 'EUR')"}},
                    {{"query",
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                        "INSERT INTO transactions (id, title, date, amount, balance, \"order\", account_id) "
                        "SELECT 't' || i, 'Rent', i, -1, -i, i, 'a1' FROM n"}}}}});
    // The recursive query counts i from 1 to 100 and uses it as date and as order, so no two rows
    // clash in the unique index. inserted[1][0] is the number of rows changed by the second
    // statement.
    EXPECT_EQ(inserted[1][0], 100);
    execute("DELETE FROM accounts WHERE id = 'a1'");
    EXPECT_EQ(select("SELECT count(*) AS n FROM transactions").dump(), R"([{"n":0}])");
    EXPECT_EQ(select("PRAGMA foreign_key_check").dump(), "[]");
}

// Closing a database, or the program, never waits for a statement that does not end: the
// statements are interrupted, and the calls still waiting for a connection are refused.
TEST_F(SqlServiceTest, ClosingAndExitingInterruptTheStatementsThatRun)
{
    ok("load", {{"db", kApp}});
    const std::string endless = pirm::testing::Spinner::kEndless;
    constexpr std::size_t kConnections = 10;
    // Two reads more than the pool has connections: 10 start and spin, 2 are left waiting. That
    // gives both ways to end, an interrupt for ten and kPoolClosed for two.
    std::vector<std::optional<Result<Json>>> reads(kConnections + 2);
    for (auto& read : reads) {
        invoke("select", {{"db", kApp}, {"query", endless}}, read);
    }
    ASSERT_TRUE(spinner_.wait_started(kConnections));
    std::optional<Result<Json>> closed;
    invoke("close", {{"db", kApp}}, closed);
    const auto all = [](const auto& answers) {
        return std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a.has_value(); });
    };
    ASSERT_TRUE(host_->run_until([&] { return closed && all(reads); }, std::chrono::minutes(1)));
    EXPECT_EQ(closed->value_or("refused"), true);
    std::size_t interrupted = 0;
    for (const auto& read : reads) {
        ASSERT_FALSE(*read);
        if (read->error().message == "error returned from database: (code: 9) interrupted") {
            ++interrupted;
        } else {
            EXPECT_EQ(read->error().message, pirm::sql::kPoolClosed);
        }
    }
    EXPECT_EQ(interrupted, kConnections);

    // At exit, also on a pool that a second load replaced and that still finishes its jobs.
    ok("load", {{"db", kApp}});
    std::optional<Result<Json>> batch, queued, reloaded;
    invoke("batch", {{"db", kApp}, {"statements", {{{"query", endless}}}}}, batch);
    // The spinner's count goes on from the part above: ten reads have started before, so this
    // batch is the eleventh.
    ASSERT_TRUE(spinner_.wait_started(kConnections + 1));
    invoke("execute", {{"db", kApp}, {"query", "CREATE TABLE t (a)"}}, queued);
    invoke("load", {{"db", kApp}}, reloaded);
    // The exit runs on another thread so that a hang becomes a failed check: after a minute at
    // most the spinner is released, the statement ends and the thread can be joined.
    auto exiting = std::async(std::launch::async, [this] { service_->on_exit(); });
    const bool ended = exiting.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    spinner_.release(); // whatever was not interrupted ends, so that the test ends either way
    exiting.get();
    EXPECT_TRUE(ended) << "the exit waited for a statement";
    ASSERT_TRUE(host_->run_until([&] { return batch && queued && reloaded; }, std::chrono::minutes(1)));
    EXPECT_EQ(batch->error().message, "statement 0: error returned from database: (code: 9) interrupted");
    EXPECT_EQ(queued->error().message, pirm::sql::kPoolClosed);
}

// The error an answer carries, or what it answered instead.
std::string message(const std::optional<Result<Json>>& answer)
{
    // The slot must be filled, as an empty optional may not be dereferenced; callers first wait
    // with run_until.
    return *answer ? "answered " + (*answer)->dump() : answer->error().message;
}

struct PageCall {
    const char* command;
    std::string query;
};

struct PageGoneCase {
    const char* name;
    std::vector<PageCall> calls; // two of them start, one on each connection; the rest wait
};

// A page that went away takes every call it sent with it: its running statements are
// interrupted, leaving nothing of their batch, its calls still waiting for a connection or for
// the writers before them are refused and never start, and the next page's load and statements
// are answered at once, on connections that serve as before.
TEST_F(SqlServiceTest, APageThatWentAwayTakesEveryCallItSentWithIt)
{
    serve(with_connections(2)); // reads wait for a connection too
    ok("load", {{"db", kApp}});
    execute("CREATE TABLE t (a)");

    const std::string endless = pirm::testing::Spinner::kEndless;
    const std::string endless_write = "INSERT INTO t (a) " + endless;
    const std::string short_write = "INSERT INTO t (a) VALUES ('old page')";
    // There are two connections, so in each case two calls start and the rest queue. In the first
    // two cases a write and a read hold them, and the other writes wait for the writers' turn; in
    // the third two reads hold them, and even the first write has no connection to run on.
    const std::vector<PageGoneCase> cases = {
        {"execute first, then batch",
            {{"execute", endless_write}, {"select", endless}, {"batch", endless_write},
                {"execute", endless_write}, {"select", endless}, {"batch", short_write},
                {"execute", short_write}, {"select", endless}}},
        {"batch first, then execute",
            {{"batch", endless_write}, {"select", endless}, {"execute", endless_write},
                {"batch", endless_write}, {"select", endless}, {"execute", short_write},
                {"batch", short_write}, {"select", endless}}},
        {"reads hold the connections, writes wait for one",
            {{"select", endless}, {"select", endless}, {"execute", endless_write}, {"batch", endless_write},
                {"select", endless}, {"execute", short_write}, {"batch", short_write}}},
    };
    const auto args = [&short_write](const PageCall& call) {
        // The short write is statement 0 and completes, so an interrupted batch has a row to take
        // back, and its error names statement 1.
        if (std::string_view(call.command) == "batch") { // it writes before its statement
            return Json{{"db", kApp}, {"statements", {{{"query", short_write}}, {{"query", call.query}}}}};
        }
        return Json{{"db", kApp}, {"query", call.query}};
    };
    const std::string interrupted = "error returned from database: (code: 9) interrupted";
    // Carried across the cases because the spinner's count goes on: the test waits for 2, 4 and
    // then 6.
    std::size_t started = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::optional<Result<Json>>> old_page(c.calls.size());
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            invoke(c.calls[i].command, args(c.calls[i]), old_page[i]);
        }
        started += 2;
        ASSERT_TRUE(spinner_.wait_started(started));
        std::optional<Result<Json>> other_window; // its page stays
        // This read finds both connections taken and queues with the old page's calls, yet it must
        // be answered with its row.
        invoke("select", {{"db", kApp}, {"query", "SELECT 2 AS two"}}, other_window, "other");

        // The calls below carry the same window name as the old ones and go out right after the
        // change, without waiting for the old answers. The service must therefore end just the
        // calls sent before this point, not whatever belongs to "main".
        service_->page_replaced("main");
        std::optional<Result<Json>> loaded, written, batched, read;
        invoke("load", {{"db", kApp}}, loaded);
        invoke("execute", {{"db", kApp}, {"query", "INSERT INTO t (a) VALUES ('new page')"}}, written);
        // The batch deletes the row that the execute before it wrote, so t is empty at the end
        // unless a write of the old page remained.
        invoke("batch", {{"db", kApp}, {"statements", {{{"query", "DELETE FROM t WHERE a = 'new page'"}}}}},
            batched);
        invoke("select", {{"db", kApp}, {"query", "SELECT 1 AS one"}}, read);
        ASSERT_TRUE(host_->run_until(
            [&] {
                return loaded && written && batched && read && other_window
                    && std::all_of(
                        old_page.begin(), old_page.end(), [](const auto& a) { return a.has_value(); });
            },
            std::chrono::minutes(1)))
            << "a call of either page was not answered";
        // Which two started depends on when the write before them let the writers' turn go.
        std::size_t ended_running = 0;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            const bool batch = std::string_view(c.calls[i].command) == "batch";
            const std::string text = message(old_page[i]);
            // Two outcomes are allowed: an interrupt for a call that had started, and kPageGone
            // for one that had not. Exactly two must be of the first kind.
            if (text == (batch ? "statement 1: " + interrupted : interrupted)) {
                ++ended_running;
            } else {
                EXPECT_EQ(text, pirm::sql::kPageGone) << i << ": " << c.calls[i].command;
            }
        }
        EXPECT_EQ(ended_running, 2u);
        // The old page's answers are all in by now, so a look without waiting is final: no third
        // statement began.
        EXPECT_FALSE(spinner_.wait_started(started + 1, std::chrono::seconds(0))) << "a queued call started";
        EXPECT_EQ(loaded->value_or("refused"), kApp);
        EXPECT_EQ(written->value_or("refused")[0], 1);
        EXPECT_EQ(batched->value_or("refused")[0][0], 1);
        EXPECT_EQ(read->value_or("refused").dump(), R"([{"one":1}])");
        EXPECT_EQ(message(other_window), R"(answered [{"two":2}])");
        EXPECT_EQ(select("SELECT count(*) AS n FROM t").dump(), R"([{"n":0}])")
            << "a write of the old page stayed";
    }
}

// Closing a database ends the calls on every pool of it, also on one that a later load replaced
// and that still finishes the calls handed to it.
TEST_F(SqlServiceTest, ClosingEndsTheCallsOnAPoolThatALoadReplaced)
{
    serve(with_connections(1));
    ok("load", {{"db", kApp}});
    const std::string endless = pirm::testing::Spinner::kEndless;
    std::optional<Result<Json>> running, queued, reloaded, closed;
    // CREATE TABLE AS runs the endless query inside a write, so the next create has to wait. Once
    // interrupted it must leave no table t, which the last check looks for.
    invoke("execute", {{"db", kApp}, {"query", "CREATE TABLE t AS " + endless}}, running);
    ASSERT_TRUE(spinner_.wait_started(1));
    invoke("execute", {{"db", kApp}, {"query", "CREATE TABLE u (a)"}}, queued);
    invoke("load", {{"db", kApp}}, reloaded); // replaces the pool, then waits for its calls
    // A probe is answered once it finds the new pool: the old one's connection stays taken.
    std::deque<std::optional<Result<Json>>> probes;
    // A deque, unlike a vector, keeps its elements in place when one is added at the end, which
    // the slots need: earlier probes may still be waiting for their answers. Only a probe that
    // succeeded counts.
    const auto answered
        = [&] { return std::any_of(probes.begin(), probes.end(), [](const auto& p) { return p && *p; }); };
    // The load is answered only after the old pool's calls end, so its answer cannot tell when the
    // new pool is in place; the probes do. The close must come after that moment to have two pools
    // to reach.
    while (!answered()) {
        invoke("select", {{"db", kApp}, {"query", "SELECT 1"}}, probes.emplace_back());
        (void)host_->run_until(answered, std::chrono::milliseconds(10)); // a pause between probes
    }
    invoke("close", {{"db", kApp}}, closed);
    ASSERT_TRUE(host_->run_until(
        [&] {
            return running && queued && reloaded && closed
                && std::all_of(probes.begin(), probes.end(), [](const auto& p) { return p.has_value(); });
        },
        std::chrono::minutes(1)))
        << "a call was not answered";
    EXPECT_EQ(message(running), "error returned from database: (code: 9) interrupted");
    EXPECT_EQ(message(queued), pirm::sql::kPoolClosed);
    EXPECT_EQ(reloaded->value_or("refused"), kApp);
    EXPECT_EQ(closed->value_or("refused"), true);
    ok("load", {{"db", kApp}});
    EXPECT_EQ(
        select("SELECT count(*) AS n FROM sqlite_schema WHERE name IN ('t', 'u')").dump(), R"([{"n":0}])");
}

struct QueuedLoadCase {
    const char* name;
    std::function<void(SqlService&)> end; // ends what the calls belong to
    std::string_view refusal;
};

// Loads run as tasks, on one thread per logical processor. A load still waiting for a thread when
// its page went away, or when the program began to exit, never starts: it creates no database.
TEST_F(SqlServiceTest, ALoadStillQueuedWhenItsPageWentOrTheProgramExitedNeverStarts)
{
    // Filled by the second case alone. There on_exit runs beside the test, because the gate that
    // holds the loads is opened by this thread later on.
    std::future<void> exiting;
    const std::vector<QueuedLoadCase> cases = {
        {"the page went away", [](SqlService& service) { service.page_replaced("main"); },
            pirm::sql::kPageGone},
        {"the program exits",
            [&exiting](SqlService& service) {
                exiting = std::async(std::launch::async, [&service] { service.on_exit(); });
            },
            pirm::sql::kPoolClosed},
    };
    std::size_t started = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every task thread takes a load of `held`, whose migration waits in the gate. The file
        // exists, so that the loads do not race to create it.
        pirm::testing::Gate gate;
        // Each case has files of its own: held-page.db and queued-held-page.db, then held-exit.db
        // and queued-held-exit.db. A file left by the first case cannot pass for one of the
        // second.
        const std::string held = std::string("held-") + (&c == &cases[0] ? "page" : "exit") + ".db";
        const std::string queued = "queued-" + held;
        fs::create_directories(database().parent_path());
        ASSERT_TRUE(pirm::sql::create_database_if_missing(database().parent_path() / held));
        pirm::sql::PoolOptions options;
        // The gate belongs to this case, as the first case leaves its own open; the spinner is the
        // fixture's, which is why `started` counts on from 1 to 2.
        options.connection.on_open = [this, &gate](sqlite3* db) {
            gate.install(db);
            spinner_.install(db);
        };
        // The migration is the gate call itself, so a load that runs it stays on its thread until
        // the gate opens.
        serve(options, {{"sqlite:" + held, {{1, "held", "SELECT gate();", pirm::MigrationKind::up}}}});
        ok("load", {{"db", kApp}});
        std::optional<Result<Json>> running, queued_load;
        invoke("select", {{"db", kApp}, {"query", pirm::testing::Spinner::kEndless}}, running);
        ASSERT_TRUE(spinner_.wait_started(++started));
        // hardware_concurrency() may return 0 when the number is unknown; one load is sent then.
        // One load for each task thread leaves none free for the queued one.
        std::vector<std::optional<Result<Json>>> holding(std::max(1u, std::thread::hardware_concurrency()));
        for (auto& load : holding) {
            invoke("load", {{"db", "sqlite:" + held}}, load);
        }
        ASSERT_TRUE(gate.wait_held(1));
        invoke("load", {{"db", "sqlite:" + queued}}, queued_load);

        c.end(*service_);
        // The running statement is interrupted once the end has begun; then the threads are let go.
        ASSERT_TRUE(host_->run_until([&] { return running.has_value(); }, std::chrono::minutes(1)));
        EXPECT_EQ(message(running), "error returned from database: (code: 9) interrupted");
        // Opening it earlier would free a thread that could start the queued load before the page
        // or the program had ended, and its file would be created.
        gate.open();
        ASSERT_TRUE(host_->run_until([&] { return queued_load.has_value(); }, std::chrono::minutes(1)));
        EXPECT_EQ(message(queued_load), c.refusal);
        EXPECT_FALSE(fs::exists(database().parent_path() / queued));
        // Valid only in the case of the exit, whose thread still uses the service and must end
        // before that is destroyed.
        if (exiting.valid()) {
            exiting.get();
        }
        service_.reset(); // before the gate its connections call goes
    }
}

} // namespace
