#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pirm::sql {

// Threads that run posted jobs; with one thread the jobs run one after another in order.
class WorkQueue {
public:
    explicit WorkQueue(std::size_t threads);
    ~WorkQueue();

    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // False once the queue is stopping; the job is then not run.
    bool post(std::function<void()> job);

    // Runs the jobs posted so far, then ends the threads. Never call it from one of them.
    void stop_and_join();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace pirm::sql
