#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace pirm::sql {

// Numbers the pages each window shows, one after another, so that a call can be tied to the page
// that sent it and told apart from the calls of the page that replaced it. No page is numbered 0.
class PageNumbers {
public:
    using Number = std::uint64_t;

    // The number of the page the window shows now.
    Number current(std::string_view window);

    // The window shows a new page: answers the number of the page before it.
    Number replace(std::string_view window);

    bool is_current(Number page) const;

private:
    Number current_locked(std::string_view window);

    mutable std::mutex mutex_;
    std::map<std::string, Number, std::less<>> pages_; // by window
    Number last_ = 0;
};

} // namespace pirm::sql
