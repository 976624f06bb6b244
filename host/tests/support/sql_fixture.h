/*
 * Gives SQL connection tests a database on disk and helpers that report a failed call with its
 * error message. SetUp creates the file before it opens connection_, which rows and run then use;
 * open gives a test further connections to the same file.
 */
#pragma once

#include "services/sql/connection.h"
#include "services/sql/database_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pirm::testing {

// A fresh database file in its own folder, with one connection open on it.
class SqlConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = (folder_.path() / "test.db").string();
        ASSERT_TRUE(sql::create_database_if_missing(path_));
        connection_ = open();
    }

    std::unique_ptr<sql::Connection> open(const sql::ConnectionSettings& settings = {}) const
    {
        auto opened = sql::Connection::open(path_, settings);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
        // A failed open is recorded as a test failure and yields null.
        return opened ? std::move(*opened) : nullptr;
    }

    // Runs a statement that must succeed and answers its rows.
    Json rows(const std::string& query, const Json& values = Json::array()) const
    {
        auto answered = connection_->select(query, values);
        EXPECT_TRUE(answered) << query.substr(0, 60) << ": " << (answered ? "" : answered.error().message);
        // After a recorded failure the caller gets a null value, not an empty array.
        return answered ? *answered : Json();
    }

    void run(const std::string& sql) const
    {
        auto done = connection_->execute_batch(sql);
        ASSERT_TRUE(done) << sql << ": " << done.error().message;
    }

    // Declared before connection_, so it is destroyed after the connection has closed.
    TempFolder folder_;
    std::string path_;
    std::unique_ptr<sql::Connection> connection_;
};

} // namespace pirm::testing
