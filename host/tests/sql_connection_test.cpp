/*
 * Runs SQL on the fixture's connection and checks what crosses the border between JSON and SQLite
 * in both directions. Values are bound by their JSON type, rows come back either as Json or as
 * finished JSON text, and a failure comes back as a result that tests false and carries a message.
 * The same connection is also tested for its statement cache, interrupts and the settings made at
 * opening. Many expectations compare dumped text, because member order and the spelling of numbers
 * matter to the reader of the rows.
 */
#include "tests/support/sql_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using pirm::Json;
using SqlConnection = pirm::testing::SqlConnectionTest;

// One bound value, the storage class SQLite then reports for it, and the value that a row gives
// back.
struct BindCase {
    const char* name;
    Json value;
    const char* stored_type;
    Json read_back;
};

TEST_F(SqlConnection, BindsEachJsonTypeByItsRule)
{
    // Numbers are bound as doubles, whole or not. 9007199254740993 is 2^53 + 1, which no double
    // can hold, so it comes back as 9007199254740992.0. Booleans, arrays and objects are bound as
    // text, and an object keeps its members in the order given.
    const std::vector<BindCase> cases = {
        {"null", nullptr, "null", nullptr},
        {"string", "café", "text", "café"},
        {"empty string", "", "text", ""},
        {"whole number", 42, "real", 42.0},
        {"negative fraction", -1.5, "real", -1.5},
        {"unsigned beyond a double's precision", 9007199254740993ull, "real", 9007199254740992.0},
        {"true", true, "text", "true"},
        {"false", false, "text", "false"},
        {"array", Json::array({1, "a", nullptr}), "text", R"([1,"a",null])"},
        {"object", Json::object({{"b", 1}, {"a", true}}), "text", R"({"b":1,"a":true})"},
    };
    for (const auto& c : cases) {
        // The numbered parameter ?1 stands twice in the query but takes a single value, so type
        // and value are read from the same binding.
        const Json row = rows("SELECT typeof(?1) AS type, ?1 AS value", Json::array({c.value})).at(0);
        EXPECT_EQ(row["type"], c.stored_type) << c.name;
        EXPECT_EQ(row["value"], c.read_back) << c.name;
        // The JSON library finds 42 and 42.0 equal, so only comparing the types shows whether an
        // integer or a real came back.
        EXPECT_EQ(row["value"].type(), c.read_back.type()) << c.name;
    }
}

TEST_F(SqlConnection, WholeNumbersArriveAsReals)
{
    run("CREATE TABLE t (i INTEGER, s TEXT)");
    // Both values are bound as 42.0. The INTEGER column turns a real without a fraction back into
    // the integer 42, while the TEXT column stores the real's text, "42.0".
    ASSERT_TRUE(connection_->execute("INSERT INTO t VALUES (?, ?)", Json::array({42, 42})));
    const Json row = rows("SELECT i, s FROM t").at(0);
    EXPECT_TRUE(row["i"].is_number_integer());
    EXPECT_EQ(row["i"], 42);
    EXPECT_EQ(row["s"], "42.0");
    // A JSON true is the text "true", which equals no integer.
    EXPECT_EQ(rows("SELECT count(*) AS n FROM t WHERE i = ?", Json::array({true})).at(0)["n"], 0);

    // LIMIT accepts a real that converts to an integer without loss, so 2.0 works and the single
    // row is answered; 1.5 is a datatype mismatch.
    EXPECT_EQ(rows("SELECT i FROM t LIMIT ?", Json::array({2})).size(), 1u);
    auto fractional = connection_->select("SELECT i FROM t LIMIT ?", Json::array({1.5}));
    ASSERT_FALSE(fractional);
    EXPECT_EQ(fractional.error().message, "error returned from database: (code: 20) datatype mismatch");
}

struct ConvertCase {
    const char* expression;
    Json expected;
};

TEST_F(SqlConnection, ConvertsEachStorageClass)
{
    // 9e999 overflows to infinity, which JSON cannot write, so it is read as null. A blob becomes
    // an array of its byte values, x'00ff10' giving [0,255,16], and an empty blob an empty array
    // rather than null. The last literal is split because a 'b' right behind \xbd would be read as
    // another hex digit.
    const std::vector<ConvertCase> cases = {
        {"NULL", nullptr}, {"9223372036854775807", 9223372036854775807ll},
        {"-9223372036854775808", Json(std::numeric_limits<std::int64_t>::min())}, {"1.25", 1.25},
        {"9e999", nullptr}, {"-9e999", nullptr}, {"'héllo'", "héllo"},
        {"x'00ff10'", Json::array({0, 255, 16})}, {"x''", Json::array()},
        {"CAST(x'61ff62' AS TEXT)",
            "a\xef\xbf\xbd"
            "b"}, // stored text that is not UTF-8
    };
    for (const auto& c : cases) {
        const Json value = rows(std::string("SELECT ") + c.expression + " AS v").at(0)["v"];
        EXPECT_EQ(value, c.expected) << c.expression;
        // The page tells whole numbers from fractional ones by their text (1 against 1.0).
        EXPECT_EQ(value.dump(), c.expected.dump()) << c.expression;
    }
}

TEST_F(SqlConnection, RowsKeepColumnOrderAndTheLastOfEqualNames)
{
    EXPECT_EQ(rows("SELECT 3 AS z, 1 AS a, 2 AS m").dump(), R"([{"z":3,"a":1,"m":2}])");
    EXPECT_EQ(rows("SELECT 1 AS a, 2 AS a").dump(), R"([{"a":2}])");
    // The first column of a name fixes the member's place and the last one its value: a = 1, b =
    // 2, a = 3 gives a = 3 ahead of b.
    EXPECT_EQ(rows("SELECT 1 AS a, 2 AS b, 3 AS a").dump(), R"([{"a":3,"b":2}])");
    // A column without an alias goes by the text of its expression, here "1+1".
    EXPECT_EQ(
        rows("SELECT 1+1, 'x' AS \"name with blanks\"").dump(), R"([{"1+1":2,"name with blanks":"x"}])");
    EXPECT_EQ(rows("SELECT 1 WHERE 0"), Json::array());
}

TEST_F(SqlConnection, ExecuteAnswersChangedRowsAndLastRowId)
{
    run("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    // Answers the pair of changed rows and last row id. A failed statement is reported with its
    // query and answered as a null Json, so the comparison fails too and the remaining statements
    // still run.
    const auto execute = [&](const std::string& query, const Json& values = Json::array()) {
        auto answered = connection_->execute(query, values);
        EXPECT_TRUE(answered) << query << ": " << (answered ? "" : answered.error().message);
        return answered ? *answered : Json();
    };
    EXPECT_EQ(
        execute("INSERT INTO t (v) VALUES (?), (?), (?)", Json::array({"a", "b", "c"})), Json::array({3, 3}));
    // Ids 2 and 3 change, but the last row id stays 3, because only an insert moves it. The
    // statements below that change no row answer 0 beside that same 3.
    EXPECT_EQ(execute("UPDATE t SET v = 'z' WHERE id > 1"), Json::array({2, 3}));
    EXPECT_EQ(execute("DELETE FROM t WHERE id = 99"), Json::array({0, 3}));
    EXPECT_EQ(execute("CREATE TABLE u (x)"), Json::array({0, 3}));
    EXPECT_EQ(execute("SELECT * FROM t"), Json::array({0, 3}));
}

struct FailCase {
    const char* query;
    Json values;
    const char* error;
};

TEST_F(SqlConnection, RefusesWhatCannotRunAsOneStatement)
{
    // An IN list takes any number of parameters, unlike a result's columns.
    std::string many = "SELECT count(*) AS n WHERE 7 IN (?";
    // The text starts with one parameter and the loop adds 32765, which makes 32766, the highest
    // count accepted. The copy in `most` is taken before `many` gets one more and goes over the
    // limit.
    for (int i = 1; i < 32766; ++i) {
        many += ",?";
    }
    const std::string most = many + ")";
    many += ",?)";
    // What follows the first statement is parsed as well, so a broken rest gives its syntax error
    // and only a valid one the "more than one statement" message. The last case passes no values
    // and still fails on the number of variables, so parsing comes before the values are counted.
    // It points into `many`, which must not change from here on.
    const std::vector<FailCase> cases = {
        {"SELEC 1", Json::array(), "error returned from database: (code: 1) near \"SELEC\": syntax error"},
        {"SELECT * FROM missing", Json::array(),
            "error returned from database: (code: 1) no such table: missing"},
        {"SELECT ?, ?", Json::array({1}), "the query takes 2 parameters but 1 values were given"},
        {"SELECT 1", Json::array({1}), "the query takes 0 parameters but 1 values were given"},
        {"SELECT 1; SELECT 2", Json::array(), "the query holds more than one statement"},
        {"SELECT 1; nonsense", Json::array(),
            "error returned from database: (code: 1) near \"nonsense\": syntax error"},
        {many.c_str(), Json::array(), "error returned from database: (code: 1) too many SQL variables"},
    };
    for (const auto& c : cases) {
        auto answered = connection_->select(c.query, c.values);
        ASSERT_FALSE(answered) << c.query;
        // The query is cut to 40 characters because the longest one has tens of thousands.
        EXPECT_EQ(answered.error().message, c.error) << std::string(c.query).substr(0, 40);
    }
    // The most parameters one statement may take still work.
    EXPECT_EQ(rows(most, Json(std::vector<int>(32766, 7))).dump(), R"([{"n":1}])");
}

TEST_F(SqlConnection, AcceptsTrailingSeparatorsAndComments)
{
    // Blanks, comments and lone semicolons after a statement do not count as a second one. A query
    // that is nothing but a comment answers no rows and no error.
    EXPECT_EQ(rows("SELECT 1 AS a; ").dump(), R"([{"a":1}])");
    EXPECT_EQ(rows("SELECT 1 AS a; -- done\n;").dump(), R"([{"a":1}])");
    EXPECT_EQ(rows("-- nothing to run"), Json::array());
}

TEST_F(SqlConnection, CachedStatementIsReusableAfterItFailed)
{
    run("CREATE TABLE t (id TEXT PRIMARY KEY)");
    const std::string insert = "INSERT INTO t VALUES (?)";
    ASSERT_TRUE(connection_->execute(insert, Json::array({"a"})));
    // The same query text is used again so that it can meet its cached statement. The failed run
    // must leave that statement fit to be bound and run anew, or the insert of "b" below would
    // fail. 1555 is SQLite's extended code for a primary key conflict, where the plain code would
    // be 19.
    auto duplicate = connection_->execute(insert, Json::array({"a"}));
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().message,
        "error returned from database: (code: 1555) UNIQUE constraint failed: t.id");
    EXPECT_TRUE(connection_->execute(insert, Json::array({"b"})));
    EXPECT_EQ(rows("SELECT id FROM t ORDER BY id").dump(), R"([{"id":"a"},{"id":"b"}])");
}

TEST_F(SqlConnection, StatementsEvictedFromAFullCacheArePreparedAgain)
{
    pirm::sql::ConnectionSettings settings;
    // With room for two, three different queries cannot all stay cached when the first two come
    // round again.
    settings.statement_cache_size = 2;
    auto small = open(settings);
    for (const char* query :
        {"SELECT 1 AS v", "SELECT 2 AS v", "SELECT 3 AS v", "SELECT 1 AS v", "SELECT 2 AS v"}) {
        auto answered = small->select(query, Json::array());
        ASSERT_TRUE(answered) << answered.error().message;
        // "SELECT " is seven characters long, so query[7] is the digit the query selects: '3' -
        // '0' is 3.
        EXPECT_EQ((*answered)[0]["v"], query[7] - '0') << query;
    }
}

// An interrupt ends a caller's statement also when it is too short for SQLite to look at the
// interrupt while it runs: every statement of a caller that starts before it is cleared fails,
// and nothing of it is applied. The host's own statements still run.
TEST_F(SqlConnection, AnInterruptFailsEveryCallersStatementUntilCleared)
{
    run("CREATE TABLE t (a)");
    const std::string insert = "INSERT INTO t VALUES (1)";
    const std::string interrupted = "error returned from database: (code: 9) interrupted";
    connection_->interrupt();
    // The elements of a braced list are evaluated in order, so all three calls have run before the
    // interrupt is cleared further down.
    const std::vector<std::pair<std::string, pirm::Result<std::string>>> calls = {
        {"select", connection_->select_text("SELECT 1 AS one", Json::array())},
        {"execute", connection_->execute_text(insert, Json::array())},
        {"batch", connection_->batch_text({{insert, Json::array()}, {insert, Json::array()}})},
    };
    for (const auto& [name, answer] : calls) {
        // An answer that should not have come is shown with its text. The batch names the
        // statement that failed, which is the first, counted from 0.
        EXPECT_EQ(answer ? "answered " + *answer : answer.error().message,
            name == "batch" ? "statement 0: " + interrupted : interrupted)
            << name;
    }
    run("INSERT INTO t VALUES (2)"); // the host's own
    connection_->clear_interrupt();
    // Three inserts of 1 were asked for, one by execute and two by the batch. The single row 2
    // shows that none of them was applied or left waiting.
    EXPECT_EQ(rows("SELECT a FROM t").dump(), R"([{"a":2}])");
}

TEST_F(SqlConnection, OpeningSetsForeignKeysAndRefusesFilesThatAreNotDatabases)
{
    // SQLite keeps foreign key enforcement and the busy timeout for each connection, not in the
    // file, so opening has to set them every time.
    EXPECT_EQ(rows("PRAGMA foreign_keys").dump(), R"([{"foreign_keys":1}])");
    EXPECT_EQ(rows("PRAGMA busy_timeout").dump(), R"([{"timeout":5000}])");

    const auto junk = folder_.path() / "junk.db";
    std::FILE* file = std::fopen(junk.c_str(), "wb");
    std::fputs("this is not a database file, not at all, really not at all.", file);
    std::fclose(file);
    // SQLite itself looks into a file only at the first access, so opening must read from it for
    // this error to come here and not at some later statement.
    auto opened = pirm::sql::Connection::open(junk.string(), {});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message, "error returned from database: (code: 26) file is not a database");

    // Opening does not create a file that is missing; it fails.
    auto missing = pirm::sql::Connection::open((folder_.path() / "missing.db").string(), {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(
        missing.error().message, "error returned from database: (code: 14) unable to open database file");
}

// Defensive mode: even the host's own statements cannot write the schema table by hand.
TEST_F(SqlConnection, TheSchemaCannotBeWrittenByHand)
{
    run("CREATE TABLE t (a); PRAGMA writable_schema = ON;");
    auto written = connection_->execute(
        "UPDATE sqlite_schema SET sql = 'CREATE TABLE t (b)' WHERE name = 't'", Json::array());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message,
        "error returned from database: (code: 1) table sqlite_master may not be modified");
    // The raw string needs the delimiter x because the expected text itself contains a closing
    // parenthesis followed by a quote.
    EXPECT_EQ(
        rows("SELECT sql FROM sqlite_schema WHERE name = 't'").dump(), R"x([{"sql":"CREATE TABLE t (a)"}])x");
}

struct TextCase {
    const char* expression;
    Json value; // the column's value as the JSON library holds it
};

// Rows are written as JSON text straight from SQLite; the text is exactly what the JSON library
// writes for the same values.
TEST_F(SqlConnection, RowTextIsWhatTheJsonLibraryWritesForTheSameValues)
{
    // The reals cover signed zero, a whole value that must keep its ".0", and very large and very
    // small exponents. The char() row has 14 ASCII characters and three longer ones of 2, 3 and 4
    // bytes, 23 bytes together; the length is given because the text starts with a zero byte.
    const std::vector<TextCase> cases = {
        {"NULL", nullptr},
        {"42", 42},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"0.1", 0.1},
        {"-0.0", -0.0},
        {"2.0", 2.0},
        {"1e300", 1e300},
        {"-2.5e-300", -2.5e-300},
        {"1e16", 1e16},
        {"123456789012345.67", 123456789012345.67},
        {"1e999", nullptr}, // not finite
        {"'plain'", "plain"},
        {"char(0, 1, 8, 9, 10, 11, 12, 13, 31, 32, 34, 47, 92, 127, 233, 8232, 128512)",
            std::string("\x00\x01\b\t\n\x0b\f\r\x1f \"/\\\x7f\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80", 23)},
        {"CAST(x'41ff42' AS TEXT)",
            "A\xef\xbf\xbd"
            "B"},
        {"x''", Json::array()},
        {"x'00ff7f'", {0, 255, 127}},
    };
    for (const auto& c : cases) {
        // The value's member sits at the place of the first column of its name.
        const std::string query
            = std::string("SELECT 2 AS \"v\ta\", 1 AS b, ") + c.expression + " AS \"v\ta\"";
        auto text = connection_->select_text(query, Json::array());
        ASSERT_TRUE(text) << c.expression << ": " << text.error().message;
        const Json row = {{"v\ta", c.value}, {"b", 1}};
        EXPECT_EQ(*text, Json::array({row}).dump(-1, ' ', false, Json::error_handler_t::replace))
            << c.expression;
    }

    // Each byte on its own amid plain text, where a string is copied without a closer look.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text = std::string("a") + static_cast<char>(byte) + "b";
        auto written = connection_->select_text("SELECT ? AS s", {text});
        ASSERT_TRUE(written) << byte;
        // Bytes from 128 up are not valid UTF-8 between two letters. By default dump() throws on
        // such text; with `replace` it writes U+FFFD, which the row text must match.
        EXPECT_EQ(*written, Json::array({{{"s", text}}}).dump(-1, ' ', false, Json::error_handler_t::replace))
            << byte;
    }

    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937_64 bits(20261217);
    for (int i = 0; i < 5000; ++i) {
        const std::uint64_t pattern = bits();
        double number;
        // Taking random bits as a double spreads the numbers over all exponents, which a uniform
        // range would not do.
        std::memcpy(&number, &pattern, sizeof number);
        // A pattern whose 11 exponent bits are all set is infinite or not a number, about one in
        // 2048, and has no JSON number to compare.
        if (!std::isfinite(number)) {
            continue;
        }
        auto text = connection_->select_text("SELECT ? AS n", {number});
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, Json::array({{{"n", number}}}).dump()) << pattern;
    }
}

} // namespace
