/*
 * Draws the page numbers of all windows from one counter under one mutex, so no two windows share
 * a number.
 */
#include "services/sql/page_numbers.h"

#include <algorithm>

namespace pirm::sql {

PageNumbers::Number PageNumbers::current(std::string_view window)
{
    std::lock_guard lock(mutex_);
    return current_locked(window);
}

PageNumbers::Number PageNumbers::replace(std::string_view window)
{
    std::lock_guard lock(mutex_);
    const Number before = current_locked(window);
    // The call above has inserted a missing window, so find cannot miss: on a fresh object,
    // replace returns 1 and leaves the window at 2.
    pages_.find(window)->second = ++last_;
    return before;
}

bool PageNumbers::is_current(Number page) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(
        pages_.begin(), pages_.end(), [page](const auto& shown) { return shown.second == page; });
}

PageNumbers::Number PageNumbers::current_locked(std::string_view window)
{
    auto found = pages_.find(window);
    if (found == pages_.end()) {
        found = pages_.emplace(std::string(window), ++last_).first;
    }
    return found->second;
}

} // namespace pirm::sql
