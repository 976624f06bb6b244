#pragma once

#include "migrations/migration.h"
#include "services/folders.h"
#include "services/service.h"
#include "services/sql/pool.h"
#include "services/sql/work_queue.h"

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace pirm {

class ServiceHost;

namespace sql {

using MigrationLists = std::map<std::string, std::vector<Migration>>;

// The "sql" service: the page's access to SQLite databases through the commands load,
// select, execute, batch and close. Statements go straight to the connections' own threads,
// writers one at a time in the order they came; load and close, which wait for connections,
// run as tasks on a pool of worker threads. The main thread only hands commands over and
// receives the answers.
class SqlService final : public Service {
public:
    // `migrations` holds the migration list of each database URL; the first load of that URL
    // in the process applies it. With `migrate_ahead`, init starts creating and migrating each
    // of those databases on a task, so that the page's first load finds its database ready
    // instead of waiting for the migration; every load waits until that task has run.
    explicit SqlService(MigrationLists migrations, PoolOptions options = {}, bool migrate_ahead = false);
    ~SqlService() override;

    std::string_view name() const override { return "sql"; }
    Result<> init(const Json& config, ServiceHost& host) override;
    bool has_command(std::string_view command) const override;
    void invoke(Invocation call) override;
    // Closes every pool, interrupting the statements still running, and waits until their
    // connections are closed.
    void on_exit() override;

    // Interrupts the calls that hold a connection now, on every pool: for a page that went away,
    // whose statements answer nobody and must not hold the next page's. The calls waiting behind
    // them (a write queued behind a long one) then run. Returns without waiting.
    void interrupt_all();

private:
    void run_command(Invocation& call);
    void answer(const Reply& reply, Result<Json> result);
    // Answers with a value written as JSON text, or the failure.
    void answer_text(const Reply& reply, Result<std::string> result);

    Result<Json> load(const Json& args);
    void migrate_ahead();
    Result<> open_and_migrate(const std::string& url, Pool& pool);
    void run_statements(Invocation& call);
    Result<Json> close(const Json& args);
    // The pools in the table and those a load replaced that are still finishing their jobs.
    std::vector<std::shared_ptr<Pool>> every_pool_locked() const;

    ServiceHost* host_ = nullptr;
    Folders folders_;
    std::string identifier_; // names the program's folder that holds the databases
    const PoolOptions options_;

    std::mutex migrations_mutex_; // held from taking a list out until its migration has run
    MigrationLists migrations_;
    const bool migrate_ahead_;
    std::shared_future<void> migrated_ahead_; // valid once init has started migrating ahead

    std::shared_mutex pools_mutex_;
    std::map<std::string, std::shared_ptr<Pool>> pools_;
    std::vector<std::weak_ptr<Pool>> replaced_; // alive while their load waits for their jobs
    bool exited_ = false;

    WorkQueue tasks_;
};

} // namespace sql
} // namespace pirm
