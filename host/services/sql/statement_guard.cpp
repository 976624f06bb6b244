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

// Pragmas that take an argument and still only read: what they answer about a table, an index
// or the file's health. Given a value, any other pragma changes a setting or acts (a checkpoint).
constexpr std::array<std::string_view, 10> kReadingPragmasWithArgument
    = {"foreign_key_check", "foreign_key_list", "index_info", "index_list", "index_xinfo", "integrity_check",
        "quick_check", "table_info", "table_list", "table_xinfo"};

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

template <std::size_t N>
bool is_listed(const std::array<std::string_view, N>& list, std::string_view name)
{
    for (std::string_view listed : list) {
        if (same_name(listed, name)) {
            return true;
        }
    }
    return false;
}

// SQLite reports the pragma's name without its schema, and its value (from either "= value" or
// "(value)") or nothing when the pragma is only read.
std::optional<std::string> pragma_refusal(std::string_view name, const char* value)
{
    if (is_listed(kFilePragmas, name) && (value != nullptr || same_name(name, "incremental_vacuum"))) {
        return "pragma " + std::string(name) + " may not be changed: it is a setting of the database file";
    }
    // Whatever the connections were set up with (foreign keys, limits, ...) the page must rely on.
    if (value != nullptr && !is_listed(kReadingPragmasWithArgument, name)) {
        return "pragma " + std::string(name)
            + " may not be changed: it is a setting of the program's connections";
    }
    return std::nullopt;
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
    case SQLITE_PRAGMA:
        return pragma_refusal(first != nullptr ? first : "", second);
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
