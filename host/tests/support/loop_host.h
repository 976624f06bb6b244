#pragma once

#include "context/app_context.h"
#include "services/service.h"
#include "services/service_host.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace pirm::testing {

// A service host whose main loop is a queue, run by whichever thread calls run_until. Its
// context holds the program's configuration and no front end.
class LoopHost final : public ServiceHost {
public:
    explicit LoopHost(Folders folders)
        : folders_(std::move(folders))
    {
        context_.config = make_app_config();
    }

    void dispatch(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(fn));
        }
        wake_.notify_one();
    }

    // The SQL service sends no events.
    void emit(std::string_view, const Json&) override {}

    const AppContext& context() const override { return context_; }

    const Folders& folders() const override { return folders_; }

    // Runs dispatched functions on this thread until `done` holds; false when the time limit
    // (a guard against hanging, not a measure) passes first.
    bool run_until(
        const std::function<bool()>& done, std::optional<std::chrono::milliseconds> limit = std::nullopt)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit.value_or(std::chrono::hours(24 * 365));
        std::unique_lock lock(mutex_);
        while (!done()) {
            if (queue_.empty()) {
                if (!wake_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) {
                    return false;
                }
            }
            auto fn = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
        return true;
    }

private:
    AppContext context_;
    Folders folders_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
};

// Invokes one command and runs the loop until its answer comes.
inline Result<Json> call(Service& service, LoopHost& host, std::string command, Json args)
{
    std::optional<Result<Json>> answer;
    service.invoke(Invocation{std::move(command), std::move(args), "main",
        [&answer](Result<Json> result) { answer = std::move(result); }});
    if (!host.run_until([&] { return answer.has_value(); }, std::chrono::minutes(2))) {
        return fail("no answer came");
    }
    return std::move(*answer);
}

} // namespace pirm::testing
