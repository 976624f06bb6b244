#pragma once

#include "context/app_context.h"
#include "services/service_host.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pirm::testing {

// A ServiceHost whose "main thread" is the test: dispatched functions wait in a queue until
// the test runs them, and emitted events are recorded.
class QueuedServiceHost final : public ServiceHost {
public:
    explicit QueuedServiceHost(Folders folders = {}, std::string identifier = "com.user.pirm-test")
        : m_folders(std::move(folders))
    {
        m_context.config.identifier = std::move(identifier);
        m_context.config.product_name = "pirm";
    }

    void dispatch(std::function<void()> fn) override
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(fn));
        m_queued.notify_all();
    }

    void emit(std::string_view event, const Json& payload) override
    {
        events.emplace_back(std::string(event), payload);
    }

    const AppContext& context() const override { return m_context; }
    const Folders& folders() const override { return m_folders; }

    // Runs the next dispatched function, waiting for one; false when none came in time.
    bool run_one(std::chrono::milliseconds patience = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        if (!m_queued.wait_for(lock, patience, [&] { return !m_queue.empty(); }))
            return false;
        auto fn = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        fn();
        return true;
    }

    // Waits until a dispatched function is queued, without running it; false when none came in time.
    bool wait_for_queued(std::chrono::milliseconds patience = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_queued.wait_for(lock, patience, [&] { return !m_queue.empty(); });
    }

    std::vector<std::pair<std::string, Json>> events;

private:
    AppContext m_context;
    Folders m_folders;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::function<void()>> m_queue;
};

} // namespace pirm::testing
