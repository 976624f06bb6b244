#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <sqlite3.h>

namespace pirm::testing {

// The SQL function spinning(x): 1 until the test releases it. kEndless loops on it, so it runs
// until it is interrupted or released; the test releases it when it ends, so that a statement the
// code under test failed to interrupt cannot hold the test's end.
class Spinner {
public:
    static constexpr const char* kEndless
        = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE spinning(x)) "
          "SELECT count(*) AS n FROM c";

    void install(sqlite3* db)
    {
        sqlite3_create_function(db, "spinning", 1, SQLITE_UTF8, this, &Spinner::call, nullptr, nullptr);
    }

    // Waits until `count` statements have started spinning; false if that does not happen within
    // the limit, which only guards against a hanging test.
    bool wait_started(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return started_ >= count; });
    }

    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }

private:
    static void call(sqlite3_context* context, int, sqlite3_value** arguments)
    {
        auto* self = static_cast<Spinner*>(sqlite3_user_data(context));
        std::lock_guard lock(self->mutex_);
        if (sqlite3_value_int64(arguments[0]) == 1) { // the first step of a statement
            ++self->started_;
            self->changed_.notify_all();
        }
        sqlite3_result_int(context, self->released_ ? 0 : 1);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t started_ = 0;
    bool released_ = false;
};

} // namespace pirm::testing
