/*
 * Ties a file descriptor to one owning object, which can be moved into a new owner but not copied
 * or assigned.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace pirm {

// A file descriptor closed when its owner goes.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The source is left with -1, so the descriptor is closed once.
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    UniqueFd& operator=(UniqueFd&&) = delete;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace pirm
