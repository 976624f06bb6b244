#include "services/sql/pool.h"

#include "services/sql/errors.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace pirm::sql {

Pool::Pool(std::string path, PoolOptions options)
    : path_(std::move(path))
    , options_(std::move(options))
{
    reaper_ = std::thread([this] { reap(); });
}

Pool::~Pool()
{
    close();
}

void Pool::run(Job job, Access access, Owner owner)
{
    std::unique_lock lock(mutex_);
    if (closed_) {
        lock.unlock();
        refuse(job, kPoolClosed);
        return;
    }
    if (access == Access::write) {
        if (writing_) {
            writes_.push_back(Queued{std::move(job), owner});
            return;
        }
        writing_ = true;
        job = as_write(std::move(job));
    }
    acquire(lock, Queued{std::move(job), owner});
}

// Hands the job a connection as soon as one is free; unlocks.
void Pool::acquire(std::unique_lock<std::mutex>& lock, Queued queued)
{
    if (waiters_.empty() && !idle_.empty()) {
        Slot* slot = idle_.back();
        idle_.pop_back();
        slot->owner = queued.owner;
        lock.unlock();
        hand_out(slot, std::move(queued.job));
        return;
    }
    if (waiters_.empty() && slots_.size() < options_.max_connections) {
        if (Slot* slot = add_slot_locked(queued.owner)) {
            lock.unlock();
            open_then_use(slot, std::move(queued.job));
            return;
        }
    }
    const auto deadline = Clock::now() + options_.acquire_timeout;
    waiters_.push_back(Waiter{deadline, std::move(queued)});
    wake_reaper_locked(deadline);
    lock.unlock();
}

std::vector<Pool::Job> Pool::take_queued_locked(std::optional<Owner> owner)
{
    std::vector<Job> taken;
    const auto whose = [&owner](const Queued& queued) { return !owner || queued.owner == *owner; };
    std::deque<Waiter> waiting;
    for (auto& waiter : waiters_) {
        if (whose(waiter.queued)) {
            taken.push_back(std::move(waiter.queued.job));
        } else {
            waiting.push_back(std::move(waiter));
        }
    }
    waiters_.swap(waiting);
    std::deque<Queued> writing;
    for (auto& write : writes_) {
        if (whose(write)) {
            taken.push_back(std::move(write.job));
        } else {
            writing.push_back(std::move(write));
        }
    }
    writes_.swap(writing);
    return taken;
}

// The writer hands the lane to the next one once its connection is back and it has answered,
// whatever became of it.
Pool::Job Pool::as_write(Job job)
{
    return [this, job = std::move(job)](Result<Connection*> connection) -> AfterRelease {
        AfterRelease after;
        try {
            after = job(std::move(connection));
        } catch (...) {
            // The job answers its own failures; the lane must move on regardless.
        }
        return [this, after = std::move(after)] {
            try {
                if (after) {
                    after();
                }
            } catch (...) {
            }
            finish_write();
        };
    };
}

void Pool::finish_write()
{
    std::unique_lock lock(mutex_);
    if (writes_.empty()) {
        writing_ = false;
        closing_.notify_all();
        return;
    }
    Queued next = std::move(writes_.front());
    writes_.pop_front();
    next.job = as_write(std::move(next.job));
    acquire(lock, std::move(next));
}

void Pool::close(Running running)
{
    std::vector<Job> waiting;
    {
        std::unique_lock lock(mutex_);
        if (running == Running::interrupt && !close_finished_) {
            // Also when an earlier call is closing: it may be waiting for these statements.
            end_handed_locked(std::nullopt, kPoolClosed);
        }
        if (closed_) {
            closing_.wait(lock, [this] { return close_finished_; });
            return;
        }
        closed_ = true;
        waiting = take_queued_locked(std::nullopt);
        for (Slot* slot : std::vector<Slot*>(idle_)) {
            retire_locked(slot);
        }
    }
    for (auto& job : waiting) {
        refuse(job, kPoolClosed);
    }
    {
        std::unique_lock lock(mutex_);
        closing_.wait(lock, [this] { return slots_.empty(); });
        reaper_stopping_ = true;
    }
    reaper_wake_.notify_one();
    reaper_.join();
    std::lock_guard lock(mutex_);
    close_finished_ = true;
    closing_.notify_all(); // under the lock: a caller that waited may destroy the pool at once
}

void Pool::drop(Owner owner, std::string_view reason)
{
    if (owner == kNobody) {
        return;
    }
    std::vector<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = take_queued_locked(owner);
        end_handed_locked(owner, reason);
        closing_.notify_all(); // close_after_pending may be waiting for the jobs taken out
    }
    for (auto& job : dropped) {
        refuse(job, reason);
    }
}

// A slot that is not idle holds a job, which may not have started yet (its connection opening).
void Pool::end_handed_locked(std::optional<Owner> owner, std::string_view reason)
{
    for (const auto& [slot, owned] : slots_) {
        if ((owner && slot->owner != *owner) || std::find(idle_.begin(), idle_.end(), slot) != idle_.end()) {
            continue;
        }
        if (slot->running) {
            slot->connection->interrupt();
        } else if (!slot->refusal) {
            slot->refusal = std::string(reason);
        }
    }
}

void Pool::close_after_pending()
{
    {
        std::unique_lock lock(mutex_);
        closing_.wait(lock,
            [this] { return closed_ || (waiters_.empty() && !writing_ && idle_.size() == slots_.size()); });
    }
    close();
}

bool Pool::is_closed() const
{
    std::lock_guard lock(mutex_);
    return closed_;
}

PoolStats Pool::stats() const
{
    std::lock_guard lock(mutex_);
    return PoolStats{slots_.size(), idle_.size(), waiters_.size()};
}

Pool::Slot* Pool::add_slot_locked(Owner owner)
{
    try {
        auto slot = std::make_unique<Slot>();
        slot->owner = owner;
        slot->opened = Clock::now();
        Slot* raw = slot.get();
        slots_.emplace(raw, std::move(slot));
        return raw;
    } catch (const std::system_error&) {
        return nullptr; // no thread to be had now; the caller waits for a connection instead
    }
}

void Pool::retire_locked(Slot* slot)
{
    const auto found = slots_.find(slot);
    std::erase(idle_, slot);
    retired_.push_back(std::move(found->second));
    slots_.erase(found);
    wake_reaper_locked(Clock::time_point::min());
    if (slots_.empty()) {
        closing_.notify_all();
    }
}

Pool::Start Pool::start_for_waiter_locked()
{
    if (closed_ || waiters_.empty() || slots_.size() >= options_.max_connections) {
        return {};
    }
    Slot* slot = add_slot_locked(waiters_.front().queued.owner);
    if (slot == nullptr) {
        return {};
    }
    Start start{slot, std::move(waiters_.front().queued.job)};
    waiters_.pop_front();
    return start;
}

void Pool::wake_reaper_locked(Clock::time_point when)
{
    if (when < reaper_due_) {
        reaper_due_ = when;
        reaper_wake_.notify_one();
    }
}

// A slot handed out is neither idle nor retired, so its thread takes jobs until released.
void Pool::hand_out(Slot* slot, Job job)
{
    slot->thread.post([this, slot, job = std::move(job)]() mutable {
        if (!slot->connection->ping()) {
            replace(slot, std::move(job));
            return;
        }
        use(slot, job);
    });
}

void Pool::open_then_use(Slot* slot, Job job)
{
    slot->thread.post([this, slot, job = std::move(job)]() mutable {
        auto opened = Connection::open(path_, options_.connection);
        if (!opened) {
            Start next;
            {
                std::lock_guard lock(mutex_);
                retire_locked(slot);
                next = start_for_waiter_locked();
            }
            start(std::move(next));
            refuse(job, opened.error().message);
            return;
        }
        slot->connection = std::move(*opened);
        use(slot, job);
    });
}

void Pool::use(Slot* slot, Job& job)
{
    std::optional<std::string> refusal;
    {
        std::lock_guard lock(mutex_);
        refusal = std::exchange(slot->refusal, std::nullopt);
        if (!refusal) {
            slot->running = true;
            slot->connection->clear_interrupt(); // an interrupt of the job before ended with it
        }
    }
    if (refusal) {
        release(slot);
        refuse(job, *refusal);
        return;
    }
    AfterRelease after;
    try {
        after = job(slot->connection.get());
    } catch (...) {
        // The job answers its own failures; the connection goes back to the pool regardless.
    }
    release(slot);
    if (after) {
        after();
    }
}

void Pool::refuse(Job& job, std::string_view reason)
{
    try {
        if (AfterRelease after = job(fail(std::string(reason)))) {
            after();
        }
    } catch (...) {
        // As in use(): a job's exception must not end the pool's thread that refused it.
    }
}

void Pool::release(Slot* slot)
{
    Start next;
    Job handed;
    {
        std::lock_guard lock(mutex_);
        slot->owner = kNobody;
        slot->running = false;
        slot->refusal.reset();
        const auto now = Clock::now();
        const auto retires = slot->opened + options_.max_lifetime;
        if (closed_ || now >= retires) {
            retire_locked(slot);
            next = start_for_waiter_locked();
        } else if (!waiters_.empty()) {
            slot->owner = waiters_.front().queued.owner;
            handed = std::move(waiters_.front().queued.job);
            waiters_.pop_front();
        } else {
            slot->idle_since = now;
            idle_.push_back(slot);
            closing_.notify_all(); // close_after_pending may be waiting for the last busy slot
            wake_reaper_locked(std::min(now + options_.idle_timeout, retires));
        }
    }
    if (handed) {
        hand_out(slot, std::move(handed));
    }
    start(std::move(next));
}

// The connection failed its test: it is closed and the job, unless it was ended meanwhile, gets
// a new one in its place.
void Pool::replace(Slot* slot, Job job)
{
    Slot* fresh = nullptr;
    Start next;
    std::optional<std::string> refusal;
    {
        std::lock_guard lock(mutex_);
        const Owner owner = slot->owner;
        refusal = std::exchange(slot->refusal, std::nullopt);
        retire_locked(slot);
        if (!refusal && closed_) {
            refusal = std::string(kPoolClosed);
        }
        if (refusal) {
            next = start_for_waiter_locked(); // the retired connection's place is free
        } else if (fresh = add_slot_locked(owner); fresh == nullptr) {
            waiters_.push_front(
                Waiter{Clock::now() + options_.acquire_timeout, Queued{std::move(job), owner}});
            wake_reaper_locked(waiters_.front().deadline);
            return;
        }
    }
    start(std::move(next));
    if (refusal) {
        refuse(job, *refusal);
        return;
    }
    open_then_use(fresh, std::move(job));
}

void Pool::start(Start start)
{
    if (start.slot != nullptr) {
        open_then_use(start.slot, std::move(start.job));
    }
}

// The pool's housekeeping thread: stops the threads of retired connections, fails callers
// that waited too long, and closes connections idle or alive for too long.
void Pool::reap()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!retired_.empty()) {
            auto batch = std::move(retired_);
            retired_.clear();
            lock.unlock();
            for (auto& slot : batch) {
                slot->thread.stop_and_join(); // the connection closes with its slot, after its thread
            }
            batch.clear();
            lock.lock();
            continue;
        }
        if (reaper_stopping_) {
            return;
        }
        const auto now = Clock::now();
        std::vector<Job> expired;
        while (!waiters_.empty() && waiters_.front().deadline <= now) {
            expired.push_back(std::move(waiters_.front().queued.job));
            waiters_.pop_front();
        }
        auto due = waiters_.empty() ? Clock::time_point::max() : waiters_.front().deadline;
        for (Slot* slot : std::vector<Slot*>(idle_)) {
            const auto slot_due
                = std::min(slot->idle_since + options_.idle_timeout, slot->opened + options_.max_lifetime);
            if (slot_due <= now) {
                retire_locked(slot);
            } else {
                due = std::min(due, slot_due);
            }
        }
        if (!expired.empty()) {
            closing_.notify_all();
            lock.unlock();
            for (auto& job : expired) {
                refuse(job, kPoolTimedOut);
            }
            expired.clear();
            lock.lock();
            continue;
        }
        if (!retired_.empty()) {
            continue;
        }
        reaper_due_ = due;
        if (due == Clock::time_point::max()) {
            reaper_wake_.wait(lock);
        } else {
            reaper_wake_.wait_until(lock, due);
        }
        reaper_due_ = Clock::time_point::min(); // awake: it looks at everything before sleeping again
    }
}

} // namespace pirm::sql
