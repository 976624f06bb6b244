#include "services/sql/sql_service.h"

#include "context/app_context.h"
#include "services/service_host.h"
#include "services/sql/command_args.h"
#include "services/sql/database_file.h"
#include "services/sql/errors.h"
#include "services/sql/migrator.h"

#include <algorithm>
#include <exception>
#include <future>
#include <thread>

namespace pirm::sql {

namespace {

std::size_t logical_processors()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

SqlService::SqlService(MigrationLists migrations, PoolOptions options, bool migrate_ahead)
    : options_(std::move(options))
    , migrations_(std::move(migrations))
    , migrate_ahead_(migrate_ahead)
    , tasks_(logical_processors())
{
}

SqlService::~SqlService()
{
    on_exit();
}

Result<> SqlService::init(const Json& config, ServiceHost& host)
{
    (void)config;
    host_ = &host;
    folders_ = host.folders();
    identifier_ = host.context().config.identifier;
    if (migrate_ahead_) {
        auto done = std::make_shared<std::promise<void>>();
        migrated_ahead_ = done->get_future().share();
        if (!tasks_.post([this, done] {
                migrate_ahead();
                done->set_value();
            })) {
            done->set_value();
        }
    }
    return {};
}

// Creates and migrates each database that has a migration list, through a pool of its own that
// is closed afterwards. Nothing is reported here: a database that cannot be created or
// migrated keeps its list, so the page's load tries again and answers the failure.
void SqlService::migrate_ahead()
{
    std::vector<std::string> urls;
    {
        std::lock_guard lock(migrations_mutex_);
        for (const auto& entry : migrations_) {
            urls.push_back(entry.first);
        }
    }
    for (const std::string& url : urls) {
        try {
            auto path = database_path(folders_, identifier_, url);
            if (!path || !create_database_if_missing(*path)) {
                continue;
            }
            Pool pool(path->string(), options_);
            (void)open_and_migrate(url, pool);
            pool.close();
        } catch (const std::exception&) {
            // As above: the page's load meets the failure again.
        }
    }
}

bool SqlService::has_command(std::string_view command) const
{
    return command == "load" || command == "select" || command == "execute" || command == "batch"
        || command == "close";
}

void SqlService::invoke(Invocation call)
{
    const PageNumbers::Number page = pages_.current(call.window);
    if (call.command == "select" || call.command == "execute" || call.command == "batch") {
        run_statements(call, page); // straight to a connection's thread
        return;
    }
    auto shared = std::make_shared<Invocation>(std::move(call));
    if (!tasks_.post([this, shared, page] { run_command(*shared, page); })) {
        answer(shared->reply, fail(std::string(kPoolClosed)));
    }
}

// Exiting never waits for a statement to end: the pools are closed first, interrupting what runs,
// so that a task waiting for a pool (a close, a load replacing it) is free to end too.
void SqlService::on_exit()
{
    std::vector<std::shared_ptr<Pool>> pools;
    {
        std::unique_lock lock(pools_mutex_);
        exited_ = true;
        pools = pools_locked(std::nullopt);
    }
    for (auto& pool : pools) {
        pool->close(Pool::Running::interrupt);
    }
    tasks_.stop_and_join(); // the tasks still queued are refused as they come to start
}

void SqlService::page_replaced(std::string_view window)
{
    const PageNumbers::Number gone = pages_.replace(window);
    std::vector<std::shared_ptr<Pool>> pools;
    {
        std::shared_lock lock(pools_mutex_);
        pools = pools_locked(std::nullopt);
    }
    for (auto& pool : pools) {
        pool->drop(gone, kPageGone);
    }
}

std::vector<std::shared_ptr<Pool>> SqlService::pools_locked(const std::optional<std::string>& url) const
{
    std::vector<std::shared_ptr<Pool>> pools;
    for (const auto& [of, pool] : pools_) {
        if (!url || of == *url) {
            pools.push_back(pool);
        }
    }
    for (const auto& replaced : replaced_) {
        if (!url || replaced.url == *url) {
            if (auto pool = replaced.pool.lock()) {
                pools.push_back(std::move(pool));
            }
        }
    }
    return pools;
}

void SqlService::answer(const Reply& reply, Result<Json> result)
{
    host_->dispatch([reply, result = std::move(result)]() mutable { reply(std::move(result)); });
}

void SqlService::answer_text(const Reply& reply, Result<std::string> result)
{
    host_->dispatch([reply, result = std::move(result)]() mutable {
        if (result) {
            reply.with_json_text(std::move(*result));
        } else {
            reply(tl::unexpected(std::move(result.error())));
        }
    });
}

void SqlService::run_command(Invocation& call, PageNumbers::Number page)
{
    try {
        bool exited = false;
        {
            std::shared_lock lock(pools_mutex_);
            exited = exited_;
        }
        if (exited) {
            answer(call.reply, fail(std::string(kPoolClosed)));
        } else if (!pages_.is_current(page)) {
            answer(call.reply, fail(std::string(kPageGone)));
        } else if (call.command == "load") {
            answer(call.reply, load(call.args));
        } else if (call.command == "close") {
            answer(call.reply, close(call.args));
        } else {
            answer(call.reply, fail("Command " + call.command + " not found"));
        }
    } catch (const std::exception& error) {
        answer(call.reply, fail(error.what()));
    }
}

Result<Json> SqlService::load(const Json& args)
{
    if (migrated_ahead_.valid()) {
        migrated_ahead_.wait();
    }
    auto url = load_args(args);
    if (!url) {
        return tl::unexpected(url.error());
    }
    auto path = database_path(folders_, identifier_, *url);
    if (!path) {
        return tl::unexpected(path.error());
    }
    if (auto created = create_database_if_missing(*path); !created) {
        return tl::unexpected(created.error());
    }
    auto pool = std::make_shared<Pool>(path->string(), options_);
    if (auto ready = open_and_migrate(*url, *pool); !ready) {
        pool->close();
        return tl::unexpected(ready.error());
    }
    std::shared_ptr<Pool> replaced;
    {
        std::unique_lock lock(pools_mutex_);
        if (exited_) {
            lock.unlock();
            pool->close();
            return fail(std::string(kPoolClosed));
        }
        replaced = std::exchange(pools_[*url], pool);
        std::erase_if(replaced_, [](const Replaced& earlier) { return earlier.pool.expired(); });
        if (replaced) {
            replaced_.push_back(Replaced{*url, replaced});
        }
    }
    if (replaced) {
        // Calls that found the replaced pool have handed it their jobs: they finish first.
        replaced->close_after_pending();
    }
    return *url;
}

// Opens the pool's first connection and, on the first load of the URL, migrates through it.
Result<> SqlService::open_and_migrate(const std::string& url, Pool& pool)
{
    std::lock_guard lock(migrations_mutex_);
    std::optional<std::vector<Migration>> list;
    if (const auto found = migrations_.find(url); found != migrations_.end()) {
        list = std::move(found->second);
        migrations_.erase(found);
    }
    auto done = std::make_shared<std::promise<Result<>>>();
    auto outcome = done->get_future();
    pool.run([done, &list](Result<Connection*> connection) -> Pool::AfterRelease {
        Result<> migrated = connection ? (list ? run_migrations(**connection, *list) : Result<>{})
                                       : Result<>(tl::unexpected(connection.error()));
        return [done, migrated] { done->set_value(migrated); };
    });
    Result<> result = outcome.get();
    // A failed migration stays registered: every later load of the URL tries it again
    // instead of handing out a database that is not migrated.
    if (!result && list) {
        migrations_.emplace(url, std::move(*list));
    }
    return result;
}

void SqlService::run_statements(Invocation& call, PageNumbers::Number page)
{
    using Access = Pool::Access;
    std::string db;
    std::function<Result<std::string>(Connection&)> work; // answers JSON text
    Access access = Access::write;
    if (call.command == "batch") {
        auto args = batch_args(std::move(call.args));
        if (!args) {
            answer(call.reply, tl::unexpected(args.error()));
            return;
        }
        db = std::move(args->db);
        work = [statements = std::move(args->statements)](
                   Connection& connection) { return connection.batch_text(statements); };
    } else {
        auto args = statement_args(call.command, std::move(call.args));
        if (!args) {
            answer(call.reply, tl::unexpected(args.error()));
            return;
        }
        db = std::move(args->db);
        if (call.command == "select") {
            access = Access::read;
            work = [query = std::move(args->query), values = std::move(args->values)](
                       Connection& connection) { return connection.select_text(query, values); };
        } else {
            work = [query = std::move(args->query), values = std::move(args->values)](
                       Connection& connection) { return connection.execute_text(query, values); };
        }
    }
    // The pool is found and given the job under the lock, so a load that replaces it waits
    // until the job is the pool's to finish.
    std::shared_lock lock(pools_mutex_);
    const auto found = pools_.find(db);
    if (found == pools_.end()) {
        lock.unlock();
        answer(call.reply, fail(not_loaded(db)));
        return;
    }
    found->second->run(
        [this, work = std::move(work), reply = std::move(call.reply)](
            Result<Connection*> connection) -> Pool::AfterRelease {
            Result<std::string> result;
            if (!connection) {
                result = tl::unexpected(connection.error());
            } else {
                try {
                    result = work(**connection);
                } catch (const std::exception& error) {
                    result = fail(error.what());
                }
            }
            return [this, reply, result = std::move(result)]() mutable {
                answer_text(reply, std::move(result));
            };
        },
        access, page);
}

Result<Json> SqlService::close(const Json& args)
{
    auto db = close_args(args);
    if (!db) {
        return tl::unexpected(db.error());
    }
    std::vector<std::shared_ptr<Pool>> closing;
    {
        std::shared_lock lock(pools_mutex_);
        if (*db && !pools_.contains(**db)) {
            return fail(not_loaded(**db));
        }
        closing = pools_locked(*db);
    }
    // The page closing its database has no use for the statements it left running.
    for (auto& pool : closing) {
        pool->close(Pool::Running::interrupt);
    }
    return true;
}

} // namespace pirm::sql
