#include "services/sql/statement_guard.h"

#include <array>
#include <sqlite3.h>
#include <string_view>

namespace pirm::sql {

namespace {

// Pragmas whose setting belongs to the database file or to how it is written, shared by every
// connection: none of them is the page's to change.
constexpr std::array<std::string_view, 19> kFilePragmas
    = {"application_id", "auto_vacuum", "data_store_directory", "encoding", "incremental_vacuum",
        "journal_mode", "journal_size_limit", "legacy_file_format", "locking_mode", "max_page_count",
        "mmap_size", "page_size", "schema_version", "secure_delete", "synchronous", "temp_store_directory",
        "user_version", "wal_autocheckpoint", "writable_schema"};

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

bool is_file_pragma(std::string_view name)
{
    for (std::string_view pragma : kFilePragmas) {
        if (same_name(pragma, name)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::string> refusal(int action, const char* first, const char* second)
{
    switch (action) {
    case SQLITE_TRANSACTION: // BEGIN, COMMIT, END, ROLLBACK
    case SQLITE_SAVEPOINT:   // SAVEPOINT, RELEASE, ROLLBACK TO
        return kTransactionRefused;
    case SQLITE_ATTACH: // also what VACUUM runs to reach its copy
    case SQLITE_DETACH:
        return kOtherFileRefused;
    case SQLITE_PRAGMA: {
        // Reading a setting is harmless; a second argument means it would be changed (or run).
        const bool changes = second != nullptr || same_name(first ? first : "", "incremental_vacuum");
        if (first != nullptr && changes && is_file_pragma(first)) {
            return "pragma " + std::string(first)
                + " may not be changed: it is a setting of the database file";
        }
        return std::nullopt;
    }
    case SQLITE_FUNCTION:
        // Its two-argument form installs a tokenizer from a pointer, the one-argument form
        // answers a pointer.
        if (second != nullptr && same_name(second, "fts3_tokenizer")) {
            return "the function fts3_tokenizer is not allowed";
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace pirm::sql
