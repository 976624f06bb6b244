#pragma once

#include "services/sql/connection.h"
#include "services/sql/work_queue.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pirm::sql {

using namespace std::chrono_literals;

struct PoolOptions {
    std::size_t max_connections = 10;
    std::chrono::milliseconds acquire_timeout = 30s;
    std::chrono::milliseconds idle_timeout = 600s;
    std::chrono::milliseconds max_lifetime = 1800s;
    ConnectionSettings connection;
};

struct PoolStats {
    std::size_t open;    // connections open or being opened, busy or idle
    std::size_t idle;    // connections waiting to be handed out
    std::size_t waiting; // callers waiting for a connection
};

// Connections to one database file. Each connection has a thread of its own that runs the
// jobs handed to it one after another; callers never wait on SQLite themselves. Connections
// open on demand up to the maximum, are tested before each hand-out, close when idle too long
// and retire when too old; callers that find none free wait first come, first served.
// Jobs that write run one at a time, in the order they came: a writer never meets another
// writer of the program inside SQLite, so it never waits for SQLite's lock nor fails on it.
class Pool {
public:
    // What a job leaves to do once its connection is back in the pool (answering its caller),
    // so that the caller's next statement finds the connection free.
    using AfterRelease = std::function<void()>;

    // Runs with the connection on the connection's own thread, or with the reason none could
    // be had (timed out, closed, failed to open). Called exactly once.
    using Job = std::function<AfterRelease(Result<Connection*>)>;

    Pool(std::string path, PoolOptions options);
    // Closes the pool. Never let the last owner go on a thread of the pool itself.
    ~Pool();

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    enum class Access { read, write };

    // Whose a job is, so that the jobs of one owner can be dropped together.
    using Owner = std::uint64_t;
    static constexpr Owner kNobody = 0; // such jobs are never dropped

    // Hands the job the first free connection (a writing job once the writers before it are
    // done); returns without waiting for it.
    void run(Job job, Access access = Access::read, Owner owner = kNobody);

    // Ends every job of the owner handed to the pool so far: those waiting for a connection or for
    // the writers before them, and those handed a connection but not started on it, are refused
    // with `reason` and never run; the statements of those running are interrupted. The other
    // owners' jobs go on as usual. Returns without waiting.
    void drop(Owner owner, std::string_view reason);

    enum class Running { finish, interrupt };

    // Refuses new jobs and waiting callers, lets running jobs finish (or interrupts their
    // statements, which then fail, and refuses the jobs not yet started on a connection), and
    // returns once every connection is closed. Later calls return once the first one has finished.
    void close(Running running = Running::finish);

    // Closes the pool once every job handed to it so far has finished: for a pool that nobody
    // can hand new jobs any more.
    void close_after_pending();

    bool is_closed() const;
    PoolStats stats() const;

private:
    using Clock = std::chrono::steady_clock;

    struct Slot {
        WorkQueue thread{1};
        // Touched only on the slot's thread, but for interrupting it under the pool's lock while
        // a job runs on it.
        std::unique_ptr<Connection> connection;
        // Under the pool's lock: whose job the slot was handed; that job uses the connection; why
        // it is refused when it comes to start, having been ended before.
        Owner owner = kNobody;
        bool running = false;
        std::optional<std::string> refusal;
        Clock::time_point opened;
        Clock::time_point idle_since;
    };

    struct Queued {
        Job job;
        Owner owner = kNobody;
    };

    struct Waiter {
        Clock::time_point deadline;
        Queued queued;
    };

    // A slot that will open a connection for a waiting caller.
    struct Start {
        Slot* slot = nullptr;
        Job job;
    };

    void acquire(std::unique_lock<std::mutex>& lock, Queued queued);
    // Takes the jobs of the owner (of every owner when none is named) out of the queues.
    std::vector<Job> take_queued_locked(std::optional<Owner> owner);
    Job as_write(Job job);
    void finish_write();

    Slot* add_slot_locked(Owner owner);
    void retire_locked(Slot* slot);
    Start start_for_waiter_locked();
    void wake_reaper_locked(Clock::time_point when);
    // Ends the jobs handed a connection, of the owner or of every owner: interrupts those running,
    // and has the others refused when they come to start.
    void end_handed_locked(std::optional<Owner> owner, std::string_view reason);

    void hand_out(Slot* slot, Job job);
    void open_then_use(Slot* slot, Job job);
    void use(Slot* slot, Job& job);
    static void refuse(Job& job, std::string_view reason);
    void release(Slot* slot);
    void replace(Slot* slot, Job job);
    void start(Start start);

    void reap();

    const std::string path_;
    const PoolOptions options_;

    mutable std::mutex mutex_;
    std::condition_variable reaper_wake_;
    std::condition_variable closing_;
    std::unordered_map<Slot*, std::unique_ptr<Slot>> slots_; // every connection not yet retired
    std::vector<Slot*> idle_;                                // most recently used last
    std::deque<Waiter> waiters_;
    std::deque<Queued> writes_; // writers waiting for the one before them
    bool writing_ = false;      // a writer holds the lane (waiting for a connection or running)
    std::vector<std::unique_ptr<Slot>> retired_; // their threads are stopped by the reaper
    Clock::time_point reaper_due_ = Clock::time_point::max();
    bool closed_ = false;
    bool reaper_stopping_ = false;
    bool close_finished_ = false;
    std::thread reaper_;
};

} // namespace pirm::sql
