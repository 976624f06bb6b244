#pragma once

#include <chrono>
#include <deque>
#include <functional>

namespace pirm {

// Decides what follows each end of a window's web process that the program did not ask for (a
// crash, the out-of-memory killer). The page is loaded again, unless its process ended too often
// lately: then the window tells that the page stopped, and nothing more is loaded, so a page that
// kills its process at once never turns into an endless round of reloads.
class PageRestarts {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    enum class Next {
        reload,       // load the page again
        stop,         // show that the page stopped
        stay_stopped, // the page stopped already: the process that ended showed that message
    };

    // This many ends within `kPeriod`, the latest one counted, stop the page.
    static constexpr std::size_t kLimit = 3;
    static constexpr std::chrono::seconds kPeriod{60};

    explicit PageRestarts(Clock clock);

    // Called at each end of the web process; answers what the window does next.
    Next after_end();

private:
    Clock clock_;
    std::deque<std::chrono::steady_clock::time_point> recent_;
    bool stopped_ = false;
};

} // namespace pirm
