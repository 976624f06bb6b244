/*
 * Brings a database up to date with a list of migrations, keeping one row per applied migration in
 * a bookkeeping table. run_migrations first compares that table with the list and stops on a
 * partial or unknown version, then walks the list, skipping recorded migrations whose checksum
 * matches and applying the new ones. Each new migration commits in its own transaction together
 * with its row, so those applied before a failure stay applied.
 */
#include "services/sql/migrator.h"

#include "services/sql/checksum.h"
#include "services/sql/connection.h"
#include "services/sql/errors.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace pirm::sql {

namespace {

const std::string kTable(kMigrationTable);

struct Applied {
    std::int64_t version;
    std::string checksum;
};

std::string bookkeeping_error(sqlite3* db)
{
    // Reads the connection's latest error, so it must be called before any other statement runs on
    // that connection.
    return "while executing migrations: " + database_error(db);
}

// A statement of the bookkeeping, prepared for one use.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql)
    {
        // A failed prepare is only remembered here; it surfaces when run() answers false, so
        // callers can chain binds and check once at the end.
        prepared_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value)
    {
        prepared_ = prepared_ && sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
        return *this;
    }
    Statement& bind(int index, const std::string& value, bool blob = false)
    {
        const int bound = blob
            ? sqlite3_bind_blob64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT)
            : sqlite3_bind_text64(
                statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        prepared_ = prepared_ && bound == SQLITE_OK;
        return *this;
    }

    // Steps through every row; false on an error, which the connection then holds.
    template <typename OnRow>
    bool run(OnRow on_row)
    {
        if (!prepared_) {
            return false;
        }
        int stepped;
        while ((stepped = sqlite3_step(statement_)) == SQLITE_ROW) {
            on_row(statement_);
        }
        return stepped == SQLITE_DONE;
    }
    bool run()
    {
        return run([](sqlite3_stmt*) {});
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    bool prepared_ = false;
};

Result<> create_table(Connection& connection)
{
    auto created = connection.execute_batch("CREATE TABLE IF NOT EXISTS " + kTable
        + " (\n"
          "    version BIGINT PRIMARY KEY,\n"
          "    description TEXT NOT NULL,\n"
          "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
          "    success BOOLEAN NOT NULL,\n"
          "    checksum BLOB NOT NULL,\n"
          "    execution_time BIGINT NOT NULL\n"
          ");");
    if (!created) {
        return fail("while executing migrations: " + created.error().message);
    }
    return {};
}

Result<std::optional<std::int64_t>> first_partial(sqlite3* db)
{
    std::optional<std::int64_t> version;
    // LIMIT 1 means the callback runs at most once; with no such row the version stays empty,
    // which is success and not an error.
    Statement query(db, "SELECT version FROM " + kTable + " WHERE success = false ORDER BY version LIMIT 1");
    if (!query.run([&](sqlite3_stmt* row) { version = sqlite3_column_int64(row, 0); })) {
        return fail(bookkeeping_error(db));
    }
    return version;
}

Result<std::vector<Applied>> applied_migrations(sqlite3* db)
{
    std::vector<Applied> applied;
    Statement query(db, "SELECT version, checksum FROM " + kTable + " ORDER BY version");
    const bool read = query.run([&](sqlite3_stmt* row) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 1));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, 1));
        // SQLite answers a null pointer for an empty blob, and a std::string must not be built
        // from null, hence the fallback to "" with size 0.
        applied.push_back(Applied{sqlite3_column_int64(row, 0), std::string(bytes ? bytes : "", size)});
    });
    if (!read) {
        return fail(bookkeeping_error(db));
    }
    return applied;
}

void roll_back(Connection& connection)
{
    // A failed statement may have ended the transaction already; there is nothing more to undo.
    (void)connection.execute_batch("ROLLBACK");
}

Result<> apply(Connection& connection, const Migration& migration, const std::string& checksum)
{
    sqlite3* db = connection.handle();
    // Transaction control goes through execute_batch, which lifts the authorizer's limits while it
    // runs.
    if (!connection.execute_batch("BEGIN")) {
        return fail(bookkeeping_error(db));
    }
    const auto started = std::chrono::steady_clock::now();
    if (auto ran = connection.execute_batch(migration.sql); !ran) {
        // The error text was already copied into `ran`, so rolling back first does not lose it.
        roll_back(connection);
        return fail(
            "while executing migration " + std::to_string(migration.version) + ": " + ran.error().message);
    }
    // The row is written in the migration's own transaction, so neither can be committed without
    // the other. The -1 holds the place of the execution time, which is not known until the commit
    // is done.
    Statement record(db,
        "INSERT INTO " + kTable
            + " (version, description, success, checksum, execution_time) VALUES (?1, ?2, TRUE, ?3, -1)");
    record.bind(1, migration.version).bind(2, migration.description).bind(3, checksum, true);
    if (!record.run() || !connection.execute_batch("COMMIT")) {
        // Taken before the rollback, because a ROLLBACK that succeeds would replace the
        // connection's error.
        std::string error = bookkeeping_error(db);
        roll_back(connection);
        return fail(std::move(error));
    }
    const auto elapsed
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    // Runs after the commit as a transaction of its own: if it fails, the migration stays applied
    // with -1 as its time, and the next run finds its row and skips it.
    Statement timing(db, "UPDATE " + kTable + " SET execution_time = ?1 WHERE version = ?2");
    if (!timing.bind(1, static_cast<std::int64_t>(elapsed.count())).bind(2, migration.version).run()) {
        return fail(bookkeeping_error(db));
    }
    return {};
}

} // namespace

Result<> run_migrations(Connection& connection, const std::vector<Migration>& migrations)
{
    // Holds pointers into the caller's vector, in its order; nothing sorts them by version, so the
    // caller's order is the order of execution.
    std::vector<const Migration*> resolved;
    for (const auto& migration : migrations) {
        if (migration.kind == MigrationKind::up) {
            resolved.push_back(&migration);
        }
    }
    sqlite3* db = connection.handle();
    if (auto created = create_table(connection); !created) {
        return created;
    }
    auto partial = first_partial(db);
    if (!partial) {
        return tl::unexpected(partial.error());
    }
    if (*partial) {
        return fail("migration " + std::to_string(**partial)
            + " is partially applied; fix and remove row from `" + kTable + "` table");
    }
    auto applied = applied_migrations(db);
    if (!applied) {
        return tl::unexpected(applied.error());
    }
    // Every recorded version is checked before anything is applied. With rows 1, 2 and 3 but only
    // 1 and 2 in the list, the run stops at 3 with no migration executed.
    for (const auto& row : *applied) {
        const bool known = std::any_of(resolved.begin(), resolved.end(),
            [&](const Migration* migration) { return migration->version == row.version; });
        if (!known) {
            return fail("migration " + std::to_string(row.version)
                + " was previously applied but is missing in the resolved migrations");
        }
    }
    for (const Migration* migration : resolved) {
        const std::string checksum = sha384(migration->sql);
        // `applied` is read once and not extended in this loop. If the list held version 5 twice,
        // the second would be tried as new, and its row would break the primary key and roll it
        // back.
        const auto recorded = std::find_if(applied->begin(), applied->end(),
            [&](const Applied& row) { return row.version == migration->version; });
        if (recorded == applied->end()) {
            if (auto done = apply(connection, *migration, checksum); !done) {
                return done;
            }
        } else if (recorded->checksum != checksum) {
            // The checksum covers the whole SQL text, so even a changed space or comment in an
            // applied migration ends the run here.
            return fail("migration " + std::to_string(migration->version)
                + " was previously applied but has been modified");
        }
    }
    return {};
}

} // namespace pirm::sql
