/*
 * Holds prepared statements in a list ordered by last use, with a hash index from SQL text to list
 * node.
 */
#include "services/sql/statement_cache.h"

#include <sqlite3.h>

namespace pirm::sql {

StatementCache::StatementCache(std::size_t capacity)
    : capacity_(capacity)
{
}

StatementCache::~StatementCache()
{
    clear();
}

sqlite3_stmt* StatementCache::find(std::string_view sql)
{
    const auto found = index_.find(sql);
    if (found == index_.end()) {
        return nullptr;
    }
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->statement;
}

void StatementCache::insert(std::string sql, sqlite3_stmt* statement)
{
    // With no capacity the statement is finalized at once, so the caller must not use it after
    // this call.
    if (capacity_ == 0) {
        sqlite3_finalize(statement);
        return;
    }
    if (entries_.size() >= capacity_) {
        // The index key is a view into this entry's own string, so it goes before pop_back frees
        // the text.
        index_.erase(entries_.back().sql);
        sqlite3_finalize(entries_.back().statement);
        entries_.pop_back();
    }
    entries_.push_front(Entry{std::move(sql), statement});
    // The key views the string inside the list node, whose address stays the same when find
    // splices it to the front.
    index_.emplace(entries_.front().sql, entries_.begin());
}

void StatementCache::clear()
{
    index_.clear();
    for (auto& entry : entries_) {
        sqlite3_finalize(entry.statement);
    }
    entries_.clear();
}

} // namespace pirm::sql
