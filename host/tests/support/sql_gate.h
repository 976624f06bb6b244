#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <sqlite3.h>

namespace pirm::testing {

// The SQL function gate(): each call waits until the test opens the gate, so a test can hold
// statements in the middle of running and see what runs beside them.
class Gate {
public:
    void install(sqlite3* db)
    {
        sqlite3_create_function(db, "gate", 0, SQLITE_UTF8, this, &Gate::call, nullptr, nullptr);
    }

    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

    // Waits until `count` calls are held; false if that does not happen within the limit,
    // which only guards against a hanging test.
    bool wait_held(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return held_ >= count; });
    }

    std::size_t most_held() const
    {
        std::lock_guard lock(mutex_);
        return most_held_;
    }

private:
    static void call(sqlite3_context* context, int, sqlite3_value**)
    {
        static_cast<Gate*>(sqlite3_user_data(context))->pass();
        sqlite3_result_int(context, 1);
    }

    void pass()
    {
        std::unique_lock lock(mutex_);
        ++held_;
        most_held_ = std::max(most_held_, held_);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --held_;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::size_t held_ = 0;
    std::size_t most_held_ = 0;
};

} // namespace pirm::testing
