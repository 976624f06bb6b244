/*
 * Checks that a reply made for the page sends one answer only and lets go of its port on the main
 * thread, whichever thread drops the last copy. FakePort writes what it is sent, and the thread
 * that destroys it, into a PortRecord that the test keeps. The test thread plays the main thread:
 * functions posted to it wait until the test runs the loop. The last test puts the same demands on
 * the SQL service with many calls at once.
 */
#include "migrations/migration.h"
#include "services/sql/sql_service.h"
#include "src/page_reply.h"
#include "tests/support/loop_host.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using pirm::Json;
using pirm::Reply;

// What the fake web view saw of one call: the texts sent to the page and the thread that
// released the call's objects.
struct PortRecord {
    // Guards both fields below, since the port may be used or destroyed on another thread while
    // the test polls released().
    std::mutex mutex;
    std::vector<std::string> sent;
    // Empty until the port is destroyed, which lets released() tell whether that has happened.
    std::optional<std::thread::id> released_on;

    bool released()
    {
        std::lock_guard lock(mutex);
        return released_on.has_value();
    }
};

class FakePort final : public pirm::PagePort {
public:
    explicit FakePort(std::shared_ptr<PortRecord> record)
        : record_(std::move(record))
    {
    }
    // The destructor is the event under test: it notes the thread on which the last owner let the
    // port go.
    ~FakePort() override
    {
        std::lock_guard lock(record_->mutex);
        record_->released_on = std::this_thread::get_id();
    }
    void send(std::string text) override
    {
        std::lock_guard lock(record_->mutex);
        record_->sent.push_back(std::move(text));
    }

private:
    // Shared with the test, because the record is read after the port is gone.
    std::shared_ptr<PortRecord> record_;
};

// A main loop that the test thread runs, as the desktop's main thread.
struct FakeMainThread {
    pirm::testing::LoopHost loop{pirm::Folders{}};
    // Taken when the object is built, so a FakeMainThread must be created on the thread that will
    // run its loop.
    const std::thread::id id = std::this_thread::get_id();

    pirm::ToMainThread poster()
    {
        // The function holds a pointer to this object, which must therefore outlive every reply
        // made with it.
        return [this](std::function<void()> fn) { loop.dispatch(std::move(fn)); };
    }
};

// Where the last copy of the reply is dropped, and whether an answer was sent before that.
enum class LastCopy { main_thread, worker_after_answer, worker_unanswered };

struct ReleaseCase {
    const char* name;
    LastCopy last_copy;
    std::vector<std::string> sent;
};

TEST(PageReplyTest, ReleasesTheWebViewObjectsOnTheMainThreadWhereverTheLastCopyDies)
{
    const std::vector<ReleaseCase> cases = {
        {"last copy on the main thread", LastCopy::main_thread, {R"({"ok":1})"}},
        {"last copy on a worker after the answer", LastCopy::worker_after_answer, {R"({"ok":1})"}},
        {"last copy on a worker, never answered", LastCopy::worker_unanswered, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMainThread main;
        auto record = std::make_shared<PortRecord>();
        Reply reply = pirm::reply_to_page(std::make_unique<FakePort>(record), main.poster());
        if (c.last_copy != LastCopy::worker_unanswered) {
            reply(Json(1));
            reply(Json(2)); // a second answer never reaches the page
        }
        if (c.last_copy == LastCopy::main_thread) {
            // Drops the only copy on the main thread. The port must be gone at once, as the loop
            // is not run before the check.
            reply = nullptr;
            EXPECT_TRUE(record->released());
        } else {
            // Moving the reply into the worker leaves the test without a copy, so clearing it
            // there drops the last one. The lambda is mutable because it changes its own capture.
            std::thread worker([copy = std::move(reply)]() mutable { copy = nullptr; });
            worker.join();
            // The worker has ended but the loop has not run yet, so a port already released here
            // can only have been destroyed on the wrong thread.
            EXPECT_FALSE(record->released()) << "released by the worker";
            // Running the loop carries out the release that the worker's drop posted.
            ASSERT_TRUE(main.loop.run_until([&] { return record->released(); }, std::chrono::seconds(30)));
        }
        EXPECT_EQ(record->released_on, main.id);
        EXPECT_EQ(record->sent, c.sent);
    }
}

// An answer written as JSON text reaches the page inside the same envelope as a value.
TEST(PageReplyTest, SendsTextAnswersAsTheyAreAndOnlyTheFirstAnswer)
{
    FakeMainThread main;
    auto record = std::make_shared<PortRecord>();
    Reply reply = pirm::reply_to_page(std::make_unique<FakePort>(record), main.poster());
    reply.with_json_text(R"([{"a":1.0,"b":"x"}])");
    reply(Json(2));
    reply.with_json_text("[]");
    // The text is put into the envelope unchanged, and both later answers are dropped, whether
    // given as a value or as text.
    EXPECT_EQ(record->sent, std::vector<std::string>{R"({"ok":[{"a":1.0,"b":"x"}]})"});
}

// The SQL service copies a call's reply onto its own threads; whichever copy goes last, the
// page's objects are released on the main thread, and every call is answered once.
TEST(PageReplyTest, SqlServiceCallsReleaseTheirRepliesOnTheMainThread)
{
    // Declared first so that it is destroyed last: the service goes before the host, and both
    // before the folder that holds the database.
    pirm::testing::TempFolder folder;
    pirm::Folders folders;
    folders.data_home = folder.path().string();
    pirm::testing::LoopHost host(folders);
    pirm::sql::SqlService service({{"sqlite:app.db", pirm::load_migrations()}});
    ASSERT_TRUE(service.init(Json::object(), host));
    ASSERT_TRUE(pirm::testing::call(service, host, "load", {{"db", "sqlite:app.db"}}));

    const auto main_thread = std::this_thread::get_id();
    const pirm::ToMainThread to_main = [&host](std::function<void()> fn) { host.dispatch(std::move(fn)); };
    std::vector<std::shared_ptr<PortRecord>> records;
    const char* commands[] = {"select", "execute", "select", "load"};
    // Of every four calls two are selects, one an execute and one a load, so 400 calls make 200,
    // 100 and 100, all queued before the loop runs again.
    for (int i = 0; i < 400; ++i) {
        auto record = std::make_shared<PortRecord>();
        records.push_back(record);
        const std::string command = commands[i % 4];
        Json args = {{"db", "sqlite:app.db"}, {"query", "SELECT ? AS n"}, {"values", {i}}};
        // The test keeps the record but no copy of the reply, so when the port is released depends
        // on the service alone.
        service.invoke(pirm::Invocation{command, std::move(args), "main",
            pirm::reply_to_page(std::make_unique<FakePort>(record), to_main)});
    }
    const auto all_released = [&] {
        return std::all_of(records.begin(), records.end(), [](const auto& r) { return r->released(); });
    };
    // The loop has to run here for releases posted by the service's threads to happen. Waiting for
    // all of them before on_exit means that no call is still open at the exit.
    ASSERT_TRUE(host.run_until(all_released, std::chrono::minutes(2)));
    service.on_exit();
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i]->released_on, main_thread) << "call " << i;
        // Counts the answers without looking at them: a refusal would count as well as a result,
        // but silence or a second answer fails.
        EXPECT_EQ(records[i]->sent.size(), 1u) << "call " << i;
    }
}

} // namespace
