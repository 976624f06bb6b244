#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace pirm::sql {

// Prepared statements kept for reuse by their SQL text, the least recently used one
// finalized first once the cache is full.
class StatementCache {
public:
    explicit StatementCache(std::size_t capacity);
    ~StatementCache();

    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The cached statement of the text, or nullptr.
    sqlite3_stmt* find(std::string_view sql);

    // Takes ownership of a prepared statement.
    void insert(std::string sql, sqlite3_stmt* statement);

    void clear();

private:
    struct Entry {
        std::string sql;
        sqlite3_stmt* statement;
    };

    std::size_t capacity_;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

} // namespace pirm::sql
