/*
 * Checks how Pool hands out connections, by giving it jobs whose end the test controls: a query on
 * gate() stays on its connection until the gate opens, an endless one until it is interrupted or
 * released. Outcomes turns each job into a named result that the test can wait for, whether the
 * job got rows, an SQL error or no connection at all. A hook that runs as a connection opens
 * installs these functions and, in places, counts openings or holds one back. The usual course is
 * to fill the pool, wait until its statements have started, act, and then read the outcomes.
 */
#include "services/sql/database_file.h"
#include "services/sql/errors.h"
#include "services/sql/pool.h"
#include "tests/support/sql_gate.h"
#include "tests/support/sql_spinner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pirm::Json;
using pirm::Result;
using pirm::sql::Connection;
using pirm::sql::Pool;
using pirm::sql::PoolOptions;

// Outcomes of jobs, in the order they ran.
class Outcomes {
public:
    // A job that runs the query; its outcome counts once its connection is back in the pool.
    Pool::Job job(std::string name, std::string query = "SELECT 1 AS one")
    {
        // The outer function runs with the connection, or with an error in its place when none was
        // had, and both ends take the same path into the results. Both functions point to this
        // object, so it must outlive the pool that runs them.
        return [this, name, query](Result<Connection*> connection) -> Pool::AfterRelease {
            Result<Json> outcome = connection ? (*connection)->select(query, Json::array())
                                              : Result<Json>(tl::unexpected(connection.error()));
            return [this, name, outcome] {
                std::lock_guard lock(mutex_);
                order_.push_back(name);
                // emplace keeps the first result under a name, so a name used twice in one test
                // would answer with the older outcome.
                results_.emplace(name, outcome);
                changed_.notify_all();
            };
        };
    }

    // The outcome of a job, once it has run.
    Result<Json> of(const std::string& name)
    {
        std::unique_lock lock(mutex_);
        // The predicate is checked before waiting, so a job that already ran answers at once; the
        // limit turns a job that never runs into a failed check instead of a hang.
        if (!changed_.wait_for(lock, 60s, [&] { return results_.count(name) > 0; })) {
            return pirm::fail("the job never ran");
        }
        return results_.at(name);
    }

    std::vector<std::string> order()
    {
        std::lock_guard lock(mutex_);
        return order_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> order_;
    std::map<std::string, Result<Json>> results_;
};

class SqlPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = (folder_.path() / "pool.db").string();
        ASSERT_TRUE(pirm::sql::create_database_if_missing(path_));
    }

    std::unique_ptr<Pool> pool(PoolOptions options = {})
    {
        // Replaces a hook the caller may have set in the options: tests that need their own hook
        // build the Pool themselves.
        options.connection.on_open = [this](sqlite3* db) {
            gate_.install(db);
            ++opened_;
        };
        return std::make_unique<Pool>(path_, options);
    }

    // Polls a condition that comes true in the background; false if it never does.
    static bool eventually(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 6000 && !condition(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return condition();
    }

    pirm::testing::TempFolder folder_;
    std::string path_;
    pirm::testing::Gate gate_;
    std::atomic<int> opened_ = 0;
    Outcomes outcomes_;
};

TEST_F(SqlPool, RunsUpToTenStatementsAtOnceAndQueuesTheRest)
{
    auto connections = pool();
    for (int i = 0; i < 11; ++i) {
        connections->run(outcomes_.job("held " + std::to_string(i), "SELECT gate() AS g"));
    }
    // Ten statements inside the gate mean that ten connections are taken and the eleventh job is
    // queued, so the numbers read next cannot shift.
    ASSERT_TRUE(gate_.wait_held(10));
    const auto busy = connections->stats();
    EXPECT_EQ(busy.open, 10u);
    EXPECT_EQ(busy.waiting, 1u);

    gate_.open();
    for (int i = 0; i < 11; ++i) {
        const auto outcome = outcomes_.of("held " + std::to_string(i));
        ASSERT_TRUE(outcome) << outcome.error().message;
        EXPECT_EQ(outcome->dump(), R"([{"g":1}])");
    }
    EXPECT_EQ(gate_.most_held(), 10u);
    EXPECT_EQ(opened_, 10);
    EXPECT_EQ(connections->stats().open, 10u);
}

TEST_F(SqlPool, ServesWaitingCallersFirstComeFirstServed)
{
    PoolOptions options;
    options.max_connections = 1;
    auto connections = pool(options);
    connections->run(outcomes_.job("holder", "SELECT gate()"));
    ASSERT_TRUE(gate_.wait_held(1));
    for (const char* name : {"first", "second", "third"}) {
        connections->run(outcomes_.job(name));
    }
    ASSERT_EQ(connections->stats().waiting, 3u);
    gate_.open();
    ASSERT_TRUE(outcomes_.of("third"));
    EXPECT_EQ(outcomes_.order(), (std::vector<std::string>{"holder", "first", "second", "third"}));
}

TEST_F(SqlPool, CallerGivesUpAfterTheAcquireTimeout)
{
    PoolOptions options;
    options.max_connections = 1;
    options.acquire_timeout = 100ms;
    auto connections = pool(options);
    connections->run(outcomes_.job("holder", "SELECT gate()"));
    ASSERT_TRUE(gate_.wait_held(1));
    connections->run(outcomes_.job("waiter"));
    // The gate is still closed here, so the answer comes from the timeout and not from a
    // connection that came free. The job sent after the gate opens shows that the pool goes on
    // serving.
    const auto waited = outcomes_.of("waiter");
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error().message, pirm::sql::kPoolTimedOut);

    gate_.open();
    EXPECT_TRUE(outcomes_.of("holder"));
    connections->run(outcomes_.job("later"));
    EXPECT_TRUE(outcomes_.of("later"));
}

TEST_F(SqlPool, CloseRefusesCallersAndWaitsForRunningStatements)
{
    PoolOptions options;
    options.max_connections = 1;
    auto connections = pool(options);
    connections->run(outcomes_.job("running", "SELECT gate() AS g"));
    ASSERT_TRUE(gate_.wait_held(1));
    connections->run(outcomes_.job("waiting"));

    // close() waits for the running statement, which ends only after gate_.open() below, so it
    // needs a thread of its own.
    auto closing = std::async(std::launch::async, [&] { connections->close(); });
    const auto waited = outcomes_.of("waiting");
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error().message, pirm::sql::kPoolClosed);
    EXPECT_EQ(closing.wait_for(50ms), std::future_status::timeout) << "close returned while a statement ran";

    gate_.open();
    closing.get();
    EXPECT_TRUE(outcomes_.of("running"));
    EXPECT_EQ(connections->stats().open, 0u);
    connections->run(outcomes_.job("after"));
    const auto after = outcomes_.of("after");
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().message, pirm::sql::kPoolClosed);
}

TEST_F(SqlPool, ClosesIdleConnectionsAndRetiresOldOnes)
{
    PoolOptions idle;
    idle.idle_timeout = 20ms;
    auto closing_idle = pool(idle);
    closing_idle->run(outcomes_.job("once"));
    ASSERT_TRUE(outcomes_.of("once"));
    EXPECT_TRUE(eventually([&] { return closing_idle->stats().open == 0; }));

    struct Case {
        std::chrono::milliseconds lifetime;
        int opened;
    };
    // Three jobs, one after another: with 1,800 s of life one connection serves them all, with 0
    // ms a new one opens for each. The counter is shared by the fixture's pools, hence the reset,
    // and the lifetime is part of the name because the outcomes of the first case are still
    // stored.
    for (const Case& c : {Case{1800s, 1}, Case{0ms, 3}}) {
        opened_ = 0;
        PoolOptions options;
        options.max_lifetime = c.lifetime;
        auto connections = pool(options);
        for (int i = 0; i < 3; ++i) {
            const std::string name
                = "lifetime " + std::to_string(c.lifetime.count()) + " " + std::to_string(i);
            connections->run(outcomes_.job(name));
            ASSERT_TRUE(outcomes_.of(name));
        }
        EXPECT_EQ(opened_, c.opened) << "lifetime " << c.lifetime.count() << " ms";
    }
}

TEST_F(SqlPool, ReplacesAConnectionLeftInsideATransaction)
{
    PoolOptions options;
    options.max_connections = 1;
    auto connections = pool(options);
    std::promise<void> left_open;
    connections->run([&](Result<Connection*> connection) -> Pool::AfterRelease {
        // The table is made before BEGIN and so is committed; only the insert sits in the open
        // transaction. The next job therefore finds the table with 0 rows, and the second opening
        // shows that the connection was replaced, not just rolled back.
        EXPECT_TRUE(connection
            && (*connection)->execute_batch("CREATE TABLE t (a); BEGIN; INSERT INTO t VALUES (1);"));
        return [&] { left_open.set_value(); };
    });
    left_open.get_future().wait();
    connections->run(outcomes_.job("next", "SELECT count(*) AS n FROM t"));
    const auto next = outcomes_.of("next");
    ASSERT_TRUE(next) << next.error().message;
    EXPECT_EQ(next->dump(), R"([{"n":0}])") << "the abandoned transaction was rolled back";
    EXPECT_EQ(opened_, 2);
}

TEST_F(SqlPool, ReportsAConnectionThatCannotOpen)
{
    Pool connections((folder_.path() / "missing.db").string(), {});
    connections.run(outcomes_.job("open"));
    const auto opened = outcomes_.of("open");
    ASSERT_FALSE(opened);
    EXPECT_EQ(
        opened.error().message, "error returned from database: (code: 14) unable to open database file");
    EXPECT_EQ(connections.stats().open, 0u);
}

// Lets spinning statements end before the pool closes, whatever the test found.
struct ReleaseSpinner {
    pirm::testing::Spinner& spinner;
    ~ReleaseSpinner() { spinner.release(); }
};

// What a job came to: its rows, or its error.
std::string outcome_text(const Result<Json>& outcome)
{
    return outcome ? outcome->dump() : outcome.error().message;
}

// A job holds its connection from the moment it is handed one, even while that connection is
// still opening: dropped then, it never starts; another owner's job waiting for the connection
// runs as usual afterwards.
TEST_F(SqlPool, DroppingReachesAJobWhoseConnectionIsStillOpening)
{
    pirm::testing::Spinner spinner;
    std::promise<void> opening;
    std::promise<void> let_open;
    std::shared_future<void> may_open = let_open.get_future().share();
    PoolOptions options;
    options.max_connections = 1;
    options.connection.on_open = [&, may_open](sqlite3* db) {
        spinner.install(db);
        // A promise can be set only once, so the hook may run for a single connection: the limit
        // of 1 and the second job's reuse of that connection see to it.
        opening.set_value();
        may_open.wait();
    };
    Pool connections(path_, options);
    // Declared after the pool and so destroyed before it: on an early return the spinning ends
    // first, and the pool does not wait for it.
    ReleaseSpinner release{spinner};

    connections.run(outcomes_.job("endless", pirm::testing::Spinner::kEndless), Pool::Access::read, 1);
    connections.run(outcomes_.job("waiting", "SELECT 2 AS n"), Pool::Access::read, 2);
    // Once the hook has signalled, the first job has been given the connection and the second one
    // waits; the drop lands here, before let_open lets the opening finish.
    opening.get_future().wait();
    connections.drop(1, "gone");
    let_open.set_value();

    EXPECT_EQ(outcome_text(outcomes_.of("endless")), "gone");
    EXPECT_EQ(outcome_text(outcomes_.of("waiting")), R"([{"n":2}])");
    EXPECT_FALSE(spinner.wait_started(1, 0s)) << "the dropped job started";
}

struct DropCase {
    const char* name;
    Pool::Owner owner;
    Pool::Access access;
    std::string query;
    std::string outcome; // its rows, or its error
};

// Dropping an owner's jobs ends them wherever they are: running, waiting for a connection, or
// waiting for the writers before them. The other owner's jobs run, its writes in the order they
// came.
TEST_F(SqlPool, DroppingAnOwnersJobsEndsThemWhereverTheyAreAndLeavesTheOthers)
{
    pirm::testing::Spinner spinner;
    PoolOptions options;
    options.max_connections = 2;
    options.connection.on_open = [&spinner](sqlite3* db) { spinner.install(db); };
    Pool connections(path_, options);
    ReleaseSpinner release{spinner};

    using Access = Pool::Access;
    const std::string endless = pirm::testing::Spinner::kEndless;
    const std::string interrupted = "error returned from database: (code: 9) interrupted";
    // The first two jobs run and end with an interrupt. The two reads after them find no free
    // connection. The three other writes wait behind "a writes" for their turn, which is not
    // counted as waiting for a connection: hence 2 in the check below, out of five jobs not
    // started.
    const std::vector<DropCase> jobs = {
        {"a writes", 1, Access::write, endless, interrupted},
        {"a reads", 1, Access::read, endless, interrupted},
        // Both connections are taken from here on.
        {"b reads", 2, Access::read, "SELECT 'b reads' AS n", R"([{"n":"b reads"}])"},
        {"a reads again", 1, Access::read, endless, "gone"},
        {"b writes", 2, Access::write, "SELECT 'b writes' AS n", R"([{"n":"b writes"}])"},
        {"a writes again", 1, Access::write, endless, "gone"},
        {"b writes again", 2, Access::write, "SELECT 'b writes again' AS n", R"([{"n":"b writes again"}])"},
    };
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        connections.run(outcomes_.job(jobs[i].name, jobs[i].query), jobs[i].access, jobs[i].owner);
        // Both must be spinning before the rest is sent, or a later job could take a connection
        // meant for these two.
        if (i == 1) {
            ASSERT_TRUE(spinner.wait_started(2));
        }
    }
    ASSERT_EQ(connections.stats().waiting, 2u) << "b reads and a reads again wait for a connection";

    connections.drop(1, "gone");
    for (const auto& job : jobs) {
        EXPECT_EQ(outcome_text(outcomes_.of(job.name)), job.outcome) << job.name;
    }
    std::vector<std::string> writes;
    for (const auto& name : outcomes_.order()) {
        if (name.starts_with("b writes")) {
            writes.push_back(name);
        }
    }
    EXPECT_EQ(writes, (std::vector<std::string>{"b writes", "b writes again"}));
}

} // namespace
