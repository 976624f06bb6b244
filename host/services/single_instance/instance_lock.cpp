#include "services/single_instance/instance_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pirm {

// The file is opened without following a link: a link at its path is not the lock.
InstanceLock::InstanceLock(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_failure = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return;
    }
    int locked;
    do {
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        m_state = State::owned;
        // The sticky bit keeps the runtime folder's periodic clean-up away from the file; the
        // lock holds without it, so a failure to set it changes nothing else.
        ::fchmod(m_fd, S_ISVTX | S_IRUSR | S_IWUSR);
    } else if (errno == EWOULDBLOCK) {
        m_state = State::held_elsewhere;
    } else {
        m_failure = "cannot lock " + path + ": " + std::strerror(errno);
    }
}

InstanceLock::~InstanceLock()
{
    if (m_fd < 0)
        return;
    if (m_state == State::owned)
        ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

void make_private_folder(const std::string& path)
{
    ::mkdir(path.c_str(), 0700);
}

} // namespace pirm
