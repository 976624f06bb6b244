#include "migrations/migration.h"
#include "services/sql/connection.h"
#include "services/sql/database_file.h"
#include "services/sql/errors.h"
#include "services/sql/sql_service.h"
#include "tests/support/loop_host.h"
#include "tests/support/sql_gate.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using pirm::Json;
using pirm::Result;
using pirm::sql::SqlService;
namespace fs = std::filesystem;

const Json kApp = "sqlite:app.db";

class SqlServiceTest : public ::testing::Test {
protected:
    SqlServiceTest() { start(folder_.path().string()); }

    void start(const std::string& data_home)
    {
        service_.reset();
        pirm::Folders folders;
        folders.data_home = data_home;
        host_ = std::make_unique<pirm::testing::LoopHost>(folders);
        pirm::sql::PoolOptions options;
        options.connection.on_open = [this](sqlite3* db) { gate_.install(db); };
        service_ = std::make_unique<SqlService>(
            pirm::sql::MigrationLists{{"sqlite:app.db", pirm::load_migrations()}}, options);
        ASSERT_TRUE(service_->init(Json::object(), *host_));
    }

    Result<Json> call(const std::string& command, Json args)
    {
        return pirm::testing::call(*service_, *host_, command, std::move(args));
    }

    Json ok(const std::string& command, Json args)
    {
        auto answer = call(command, std::move(args));
        EXPECT_TRUE(answer) << command << ": " << (answer ? "" : answer.error().message);
        return answer ? *answer : Json();
    }

    std::string error(const std::string& command, Json args)
    {
        auto answer = call(command, std::move(args));
        EXPECT_FALSE(answer) << command << " answered " << (answer ? answer->dump() : "");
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
    void invoke(const std::string& command, Json args, std::optional<Result<Json>>& slot)
    {
        service_->invoke(pirm::Invocation{
            command, std::move(args), "main", [&slot](Result<Json> answer) { slot = std::move(answer); }});
    }

    fs::path database() const { return folder_.path() / "com.user.pirm" / "app.db"; }

    pirm::testing::TempFolder folder_;
    pirm::testing::Gate gate_;
    std::unique_ptr<pirm::testing::LoopHost> host_;
    std::unique_ptr<SqlService> service_;
};

TEST_F(SqlServiceTest, FirstLoadCreatesAndMigratesTheDatabaseOnce)
{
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
    const Json recorded = select(record);
    ASSERT_EQ(recorded.size(), 1u);

    EXPECT_EQ(ok("load", {{"db", kApp}}), kApp) << "a second load in the process";
    start((folder_.path() / "not" / "yet").string()); // the next start of the program
    EXPECT_EQ(ok("load", {{"db", kApp}}), kApp);
    EXPECT_EQ(select(record), recorded);
}

TEST_F(SqlServiceTest, RunsStatementsAndAnswersRowsInColumnOrder)
{
    ok("load", {{"db", kApp}});
    EXPECT_EQ(execute("INSERT INTO accounts (id, name, currency) VALUES (?, ?, ?)", {"a1", "Main", "EUR"}),
        Json::array({1, 1}));
    EXPECT_EQ(execute("INSERT INTO transactions (id, title, date, amount, balance, \"order\", account_id) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {"t1", "Rent", 1700000000, -950.5, -950.5, 0, "a1"}),
        Json::array({1, 1}));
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
    const auto statement = [](Json query, Json values = Json::array()) {
        return Json{{"db", kApp}, {"query", std::move(query)}, {"values", std::move(values)}};
    };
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
        EXPECT_EQ(error(c.command, c.args), c.error)
            << c.command << " " << c.args.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    EXPECT_EQ(select("SELECT count(*) AS n FROM accounts").dump(), R"([{"n":1}])") << "still serving";
    EXPECT_FALSE(fs::exists(folder_.path() / "outside.db"));
}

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
    EXPECT_EQ(error("select", {{"db", kApp}, {"query", "SELECT 1"}, {"values", Json::array()}}),
        "database sqlite:app.db not loaded");
    EXPECT_EQ(error("load", {{"db", kApp}}), refused) << "not handed out unmigrated on a later load";
}

TEST_F(SqlServiceTest, LoadFailsWhenTheFolderOrFileIsUnusable)
{
    start("");
    EXPECT_EQ(error("load", {{"db", kApp}}), "No App config path was found!");

    const auto file_in_the_way = folder_.path() / "plain-file";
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
    EXPECT_EQ(select("SELECT a FROM t ORDER BY a").dump(), R"([{"a":1},{"a":2}])");
}

TEST_F(SqlServiceTest, ExitClosesEveryPoolAndLaterCallsFail)
{
    ok("load", {{"db", kApp}});
    execute("INSERT INTO accounts VALUES ('a1', 'Main', 'EUR')");
    EXPECT_TRUE(fs::exists(database().string() + "-wal"));
    service_->on_exit();
    EXPECT_FALSE(fs::exists(database().string() + "-wal"))
        << "the log is folded back when the last connection closes";
    EXPECT_EQ(error("select", {{"db", kApp}, {"query", "SELECT 1"}, {"values", Json::array()}}),
        pirm::sql::kPoolClosed);
}

TEST_F(SqlServiceTest, TransactionLeftOpenByOneCallDoesNotSwallowTheNext)
{
    ok("load", {{"db", kApp}});
    execute("BEGIN");
    execute("INSERT INTO accounts VALUES ('a1', 'Main', 'EUR')");
    service_->on_exit();
    start(folder_.path().string());
    ok("load", {{"db", kApp}});
    EXPECT_EQ(select("SELECT id FROM accounts").dump(), R"([{"id":"a1"}])");
}

} // namespace
