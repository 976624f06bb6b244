/*
 * Counts recent process ends and stays stopped for good once too many gather.
 */
#include "src/page_restarts.h"

namespace pirm {

PageRestarts::PageRestarts(Clock clock)
    : clock_(std::move(clock))
{
}

PageRestarts::Next PageRestarts::after_end()
{
    if (stopped_)
        return Next::stay_stopped;
    const auto now = clock_();
    recent_.push_back(now);
    // Ends at 0, 30 and 61 s leave two, so a reload follows.
    while (now - recent_.front() > kPeriod)
        recent_.pop_front();
    if (recent_.size() < kLimit)
        return Next::reload;
    stopped_ = true;
    return Next::stop;
}

} // namespace pirm
