#include "services/sql/work_queue.h"

namespace pirm::sql {

WorkQueue::WorkQueue(std::size_t threads)
{
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkQueue::~WorkQueue()
{
    stop_and_join();
}

bool WorkQueue::post(std::function<void()> job)
{
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return false;
    }
    jobs_.push_back(std::move(job));
    // Signalled under the lock: once it is released, the job may run and end the queue's life.
    wake_.notify_one();
    return true;
}

void WorkQueue::stop_and_join()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void WorkQueue::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return; // stopping, and every job posted before has run
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // Jobs answer their own failures; an escaped exception must not end the process.
        }
        job = nullptr; // its captures are released outside the lock
        lock.lock();
    }
}

} // namespace pirm::sql
