/*
 * Holds the list of migrations to its one entry and the text of that entry to its exact bytes.
 * Size, line ends, beginning and end are checked before the digest, so that a failure tells what
 * kind of change was made.
 */
#include "migrations/migration.h"
#include "services/sql/checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

std::string hex(const std::string& bytes)
{
    std::string out;
    char pair[3];
    // Taken as unsigned, since a negative char would widen to more than two digits and be cut to
    // fit `pair`.
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        out += pair;
    }
    return out;
}

TEST(MigrationList, HoldsTheInitMigration)
{
    const auto list = pirm::load_migrations();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].version, 1);
    EXPECT_EQ(list[0].description, "init");
    EXPECT_EQ(list[0].kind, pirm::MigrationKind::up);
}

// Every database records the digest of this text; a text that differs in a single byte makes
// every existing database refuse to load.
TEST(MigrationList, InitTextIsStoredByteForByte)
{
    const std::string text = pirm::load_migrations().at(0).sql;
    EXPECT_EQ(text.size(), 1944u);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; }));

    std::size_t lines = 0;
    // Checked from both sides: each LF needs a CR before it and each CR an LF behind it.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n') {
            ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "line " << lines + 1 << " ends without CR LF";
            ++lines;
        } else if (text[at] == '\r') {
            ASSERT_TRUE(at + 1 < text.size() && text[at + 1] == '\n') << "a lone CR in line " << lines + 1;
        }
    }
    EXPECT_EQ(lines, 54u);
    EXPECT_EQ(text.substr(text.size() - 4), ");\r\n");
    EXPECT_EQ(text.substr(0, 27), "CREATE TABLE `accounts` (\r\n");

    EXPECT_EQ(hex(pirm::sql::sha384(text)),
        "c45abe7e60e4e4044f10d57ae783bb3453853ef600627567567c4d84dbc2010746055e0d4499c3b8d8603da88c980372");
}

} // namespace
