#pragma once

#include "migrations/migration.h"
#include "services/folders.h"
#include "services/service.h"
#include "services/sql/page_numbers.h"
#include "services/sql/pool.h"
#include "services/sql/work_queue.h"

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pirm {

class ServiceHost;

namespace sql {

using MigrationLists = std::map<std::string, std::vector<Migration>>;

// The "sql" service: the page's access to SQLite databases through the commands load,
// select, execute, batch and close. Statements go straight to the connections' own threads,
// writers one at a time in the order they came; load and close, which wait for connections,
// run as tasks on a pool of worker threads. The main thread only hands commands over and
// receives the answers. Each call belongs to the page of its window that sent it.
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
    // Closes every pool, interrupting the statements still running and refusing the calls still
    // waiting, and waits until their connections are closed; a load or close still waiting for a
    // task thread is refused too.
    void on_exit() override;

    // The window shows a new page: the calls of the page before answer nobody and must not hold
    // the new page's. Their statements that run are interrupted; the calls still waiting for a
    // connection, for the writers before them or for a task thread are refused and never start.
    // Called on the thread that invokes the calls, so that each call is of the page before or of
    // the new one. Returns without waiting.
    void page_replaced(std::string_view window);

private:
    void run_command(Invocation& call, PageNumbers::Number page);
    void answer(const Reply& reply, Result<Json> result);
    // Answers with a value written as JSON text, or the failure.
    void answer_text(const Reply& reply, Result<std::string> result);

    Result<Json> load(const Json& args);
    void migrate_ahead();
    Result<> open_and_migrate(const std::string& url, Pool& pool);
    void run_statements(Invocation& call, PageNumbers::Number page);
    Result<Json> close(const Json& args);
    // The pools of the URL (of every URL when none is named): the one in the table and those a
    // load replaced that are still finishing their jobs.
    std::vector<std::shared_ptr<Pool>> pools_locked(const std::optional<std::string>& url) const;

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
    struct Replaced {
        std::string url;
        std::weak_ptr<Pool> pool; // alive while its load waits for its jobs
    };
    std::vector<Replaced> replaced_;
    bool exited_ = false;

    PageNumbers pages_;

    WorkQueue tasks_;
};

} // namespace sql
} // namespace pirm
