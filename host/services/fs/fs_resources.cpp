/*
 * Splits a file into lines from a buffer that next searches and fill tops up by up to 64 KiB at a
 * time.
 */
#include "services/fs/fs_resources.h"

#include <array>
#include <cstdint>

namespace pirm {
namespace {

std::string without_carriage_return(std::string line)
{
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

} // namespace

Result<bool> LineReader::fill()
{
    // Drops the lines already returned, so the buffer holds little more than the current line and
    // one chunk.
    buffer_.erase(0, start_);
    start_ = 0;
    std::array<std::uint8_t, 64 * 1024> chunk;
    auto count = file_.read_some(chunk);
    if (!count)
        return tl::unexpected(count.error());
    buffer_.append(reinterpret_cast<const char*>(chunk.data()), *count);
    return *count > 0;
}

Result<std::optional<std::string>> LineReader::next()
{
    for (std::size_t searched = start_;;) {
        const std::size_t end = buffer_.find('\n', searched);
        if (end != std::string::npos) {
            std::string line = buffer_.substr(start_, end - start_);
            start_ = end + 1;
            return without_carriage_return(std::move(line));
        }
        if (at_end_)
            break;
        // fill moves the unread part to the front, so the search resumes just after it. With 10
        // bytes buffered and start_ at 7, that is index 3.
        searched = buffer_.size() - start_;
        auto more = fill();
        if (!more)
            return tl::unexpected(more.error());
        at_end_ = !*more;
    }
    // A file ending in a line break has nothing left here, so it yields no extra empty line.
    if (start_ == buffer_.size())
        return std::optional<std::string>();
    std::string last = buffer_.substr(start_);
    start_ = buffer_.size();
    return without_carriage_return(std::move(last));
}

} // namespace pirm
