#include "services/single_instance/instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pirm {

InstanceLock::InstanceLock(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return;
    int locked;
    do {
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0)
        m_state = State::owned;
    else if (errno == EWOULDBLOCK)
        m_state = State::held_elsewhere;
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
