/*
 * Runs run_migrations against real SQLite files and checks the error text it answers and what the
 * database holds afterwards. A table of scenarios drives the first test: each gets a new folder
 * and file, is prepared by its `before` step, captured as JSON, migrated, and compared with that
 * snapshot or with the expected records. The other two tests migrate the fixture's connection with
 * the program's own list and look at the schema it leaves, and at what its foreign keys and unique
 * index do to rows.
 */
#include "migrations/migration.h"
#include "services/sql/checksum.h"
#include "services/sql/migrator.h"
#include "tests/support/sql_fixture.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

using pirm::Json;
using pirm::Migration;
using pirm::MigrationKind;
using pirm::sql::Connection;
using Migrator = pirm::testing::SqlConnectionTest;

const std::string kTable(pirm::sql::kMigrationTable);

// The refusal of a modified migration needs a text that differs from the recorded one. Without a
// carriage return in the init script the result would equal the input, and that scenario would see
// a run that succeeds.
std::string with_line_feeds_only(std::string text)
{
    std::erase(text, '\r');
    return text;
}

std::vector<Migration> init_with(std::vector<Migration> more)
{
    auto list = pirm::load_migrations();
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

// ASSERT_TRUE leaves this helper alone, not the test that called it: after a failure the caller
// goes on, with the failure recorded.
void migrate(Connection& connection, const std::vector<Migration>& list = pirm::load_migrations())
{
    auto done = pirm::sql::run_migrations(connection, list);
    ASSERT_TRUE(done) << done.error().message;
}

// "YYYY-MM-DD HH:MM:SS", SQLite's CURRENT_TIMESTAMP.
bool is_sqlite_timestamp(const std::string& text)
{
    const std::string shape = "dddd-dd-dd dd:dd:dd";
    // Comparing sizes first keeps std::equal from reading past the end of a shorter text. Only the
    // shape is checked: "2024-01-31 08:05:09" fits, "2024-1-31 08:05:09" is one character short,
    // and "9999-99-99 99:99:99" would pass too.
    return text.size() == shape.size()
        && std::equal(shape.begin(), shape.end(), text.begin(), [](char s, char t) {
               return s == 'd' ? std::isdigit(static_cast<unsigned char>(t)) != 0 : s == t;
           });
}

// `error` must equal the message in full and also chooses the branch: when it is set, `recorded`
// is not looked at. `recorded` must be in ascending order, since it is compared by position with
// rows sorted by version.
struct Scenario {
    const char* name;
    std::function<void(Connection&)> before;
    std::vector<Migration> list;
    std::string error;                  // empty when the run succeeds
    std::vector<std::int64_t> recorded; // versions recorded afterwards, when it succeeds
};

TEST_F(Migrator, Scenarios)
{
    const auto none = [](Connection&) {};
    const auto migrated = [](Connection& c) { migrate(c); };
    const std::string init_text = pirm::load_migrations().at(0).sql;
    const std::vector<Scenario> scenarios = {
        {"fresh database", none, pirm::load_migrations(), "", {1}},
        {"second start", migrated, pirm::load_migrations(), "", {1}},
        {"one byte different on a fresh database", none,
            {{1, "init", with_line_feeds_only(init_text), MigrationKind::up}}, "", {1}},
        {"one byte different on a migrated database", migrated,
            {{1, "init", with_line_feeds_only(init_text), MigrationKind::up}},
            "migration 1 was previously applied but has been modified", {}},
        {"a recorded version the list lacks",
            [](Connection& c) {
                migrate(c, init_with({{2, "later", "CREATE TABLE later (a)", MigrationKind::up}}));
            },
            pirm::load_migrations(),
            "migration 2 was previously applied but is missing in the resolved migrations", {}},
        {"the tables without their bookkeeping row",
            [&](Connection& c) { ASSERT_TRUE(c.execute_batch(init_text)); }, pirm::load_migrations(),
            "while executing migration 1: error returned from database: (code: 1) table `accounts` already "
            "exists",
            {}},
        {"a partially applied migration",
            [](Connection& c) {
                migrate(c);
                ASSERT_TRUE(c.execute_batch("UPDATE " + kTable + " SET success = false"));
            },
            pirm::load_migrations(),
            "migration 1 is partially applied; fix and remove row from `" + kTable + "` table", {}},
        {"a failing statement in a new migration", migrated,
            init_with({{2, "broken", "CREATE TABLE extra (a);\r\nINSERT INTO nowhere VALUES (1);",
                MigrationKind::up}}),
            "while executing migration 2: error returned from database: (code: 1) no such table: nowhere",
            {}},
        {"a new migration after the first", migrated,
            init_with({{2, "extra", "CREATE TABLE extra (a);", MigrationKind::up}}), "", {1, 2}},
        {"entries of kind down", none, init_with({{2, "undo", "DROP TABLE accounts;", MigrationKind::down}}),
            "", {1}},
    };

    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        pirm::testing::TempFolder folder;
        const auto path = (folder.path() / "app.db").string();
        ASSERT_TRUE(pirm::sql::create_database_if_missing(path));
        // Declared after `folder`, so the connection closes before the folder is removed.
        auto connection = std::move(*Connection::open(path, {}));
        scenario.before(*connection);
        const auto snapshot = [&] {
            // The schema apart from the bookkeeping table (created before any check), and its rows.
            auto schema = connection->select(
                "SELECT type, name, sql FROM sqlite_schema WHERE tbl_name <> ? ORDER BY name",
                Json::array({kTable}));
            auto rows = connection->select("SELECT * FROM " + kTable + " ORDER BY version", Json::array());
            // Without a bookkeeping table the second query fails and an empty array stands in.
            // That matters where the init tables were made by hand: the refused run leaves an
            // empty bookkeeping table behind, and both snapshots still show no rows.
            return Json::array({schema ? *schema : Json(), rows ? *rows : Json::array()});
        };
        const Json before = snapshot();

        const auto run = pirm::sql::run_migrations(*connection, scenario.list);

        if (!scenario.error.empty()) {
            ASSERT_FALSE(run);
            EXPECT_EQ(run.error().message, scenario.error);
            // In the scenario with the failing statement the script creates `extra` before it
            // fails on `nowhere`, so equal snapshots mean that the create was undone as well.
            EXPECT_EQ(snapshot(), before) << "a refused run changes nothing";
            continue;
        }
        ASSERT_TRUE(run) << run.error().message;
        const Json rows = *connection->select("SELECT * FROM " + kTable + " ORDER BY version", Json::array());
        // Checked first because the loop indexes `recorded` by row. It also shows that the entry
        // of kind down gets no row.
        ASSERT_EQ(rows.size(), scenario.recorded.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Json& row = rows[i];
            const auto& migration = *std::find_if(scenario.list.begin(), scenario.list.end(),
                [&](const Migration& m) { return m.version == scenario.recorded[i]; });
            EXPECT_EQ(row["version"], migration.version);
            EXPECT_EQ(row["description"], migration.description);
            EXPECT_EQ(row["success"], 1);
            // Unsigned bytes make the JSON list hold numbers from 0 to 255; as a signed char, a
            // byte 0xff would turn into -1 and not match.
            const std::string digest = pirm::sql::sha384(migration.sql);
            EXPECT_EQ(row["checksum"], Json(std::vector<unsigned char>(digest.begin(), digest.end())));
            EXPECT_GE(row["execution_time"].get<std::int64_t>(), 0) << "measured after the commit";
            EXPECT_TRUE(is_sqlite_timestamp(row["installed_on"].get<std::string>())) << row["installed_on"];
        }
        // The snapshot includes installed_on and execution_time, so equality means that the old
        // row was left alone and not written again.
        if (std::string(scenario.name) == "second start") {
            EXPECT_EQ(snapshot(), before);
        }
    }
}

TEST_F(Migrator, FreshDatabaseHoldsTheSchemaAndOneRecord)
{
    migrate(*connection_);
    // Parsing and dumping the expected text drops its line breaks and indentation. The bookkeeping
    // table has an automatic index as well, because a BIGINT primary key, unlike an INTEGER one,
    // is no alias of the rowid and needs an index of its own.
    EXPECT_EQ(rows("SELECT type, name FROM sqlite_schema ORDER BY type, name").dump(),
        Json::parse(R"([
                {"type":"index","name":"sqlite_autoindex__pirm_migrations_1"},
                {"type":"index","name":"sqlite_autoindex_accounts_1"},
                {"type":"index","name":"sqlite_autoindex_categories_1"},
                {"type":"index","name":"sqlite_autoindex_sub_categories_1"},
                {"type":"index","name":"sqlite_autoindex_transactions_1"},
                {"type":"index","name":"sqlite_autoindex_widgets_1"},
                {"type":"index","name":"transactions_date_order_unique"},
                {"type":"table","name":"_pirm_migrations"},
                {"type":"table","name":"accounts"},
                {"type":"table","name":"categories"},
                {"type":"table","name":"sub_categories"},
                {"type":"table","name":"transactions"},
                {"type":"table","name":"widgets"}])")
            .dump());
    EXPECT_EQ(rows("SELECT name, type, pk FROM pragma_table_info('" + kTable + "')").dump(),
        R"([{"name":"version","type":"BIGINT","pk":1},{"name":"description","type":"TEXT","pk":0},)"
        R"({"name":"installed_on","type":"TIMESTAMP","pk":0},{"name":"success","type":"BOOLEAN","pk":0},)"
        R"({"name":"checksum","type":"BLOB","pk":0},{"name":"execution_time","type":"BIGINT","pk":0}])");
}

TEST_F(Migrator, SchemaKeepsReferencesAndTheLedgerIndex)
{
    migrate(*connection_);
    run("INSERT INTO accounts VALUES ('a1', 'Main', 'EUR'), ('a2', 'Other', 'USD');"
        "INSERT INTO categories VALUES ('c1', 'Food', NULL, 'a1');"
        "INSERT INTO sub_categories VALUES ('s1', 'Bread', NULL, 'c1', 'a1');"
        "INSERT INTO transactions (id, title, date, amount, balance, `order`, category_id, sub_category_id, "
        "account_id)"
        " VALUES ('t1', 'Baker', 86400, -2.5, -2.5, 0, 'c1', 's1', 'a1');"
        "INSERT INTO widgets VALUES ('w1', 'Spent', 0, 0, 2, 2, '{}', 'a1');");
    EXPECT_EQ(rows("SELECT is_temporary FROM transactions").dump(), R"([{"is_temporary":0}])");

    // The date 86400 and the order 0 are those of t1, but the account is a2: the unique index
    // spans the accounts, so two of them cannot share a date and order either.
    const std::string same_day_and_order = "INSERT INTO transactions (id, title, date, amount, balance, "
                                           "`order`, account_id) VALUES (?, 'x', 86400, 1, 1, 0, 'a2')";
    auto clash = connection_->execute(same_day_and_order, Json::array({"t2"}));
    ASSERT_FALSE(clash);
    EXPECT_EQ(clash.error().message,
        "error returned from database: (code: 2067) UNIQUE constraint failed: transactions.date, "
        "transactions.order");
    auto orphan
        = connection_->execute("INSERT INTO categories VALUES ('c2', 'x', NULL, 'nobody')", Json::array());
    ASSERT_FALSE(orphan);
    EXPECT_EQ(
        orphan.error().message, "error returned from database: (code: 787) FOREIGN KEY constraint failed");

    // Two rules act at once: the sub-category is deleted with its category, and the transaction
    // survives with both references set to NULL.
    run("DELETE FROM categories WHERE id = 'c1'");
    EXPECT_EQ(rows("SELECT category_id, sub_category_id FROM transactions").dump(),
        R"([{"category_id":null,"sub_category_id":null}])");
    EXPECT_EQ(rows("SELECT count(*) AS n FROM sub_categories").dump(), R"([{"n":0}])");

    // Neither count can be negative, so the sum is 0 only when both tables are empty.
    run("DELETE FROM accounts WHERE id = 'a1'");
    EXPECT_EQ(rows("SELECT (SELECT count(*) FROM transactions) + (SELECT count(*) FROM widgets) AS n").dump(),
        R"([{"n":0}])");
}

} // namespace
