#include "services/single_instance/instance_channel.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace pirm {

namespace {

constexpr std::uint32_t handled_answer = 1;
// A hand-over is a folder and a few arguments; anything larger is not one.
constexpr std::uint32_t max_payload = 4u << 20;
constexpr int sender_timeout_seconds = 5;

class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool make_address(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peer_is_this_user(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}

bool send_all(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool receive_all(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::optional<std::uint32_t> send_instance_message(
    const std::string& socket_path, std::uint32_t number, std::string_view payload)
{
    sockaddr_un address;
    if (!make_address(socket_path, address) || payload.size() > max_payload)
        return std::nullopt;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return std::nullopt;
    int connected;
    do {
        connected = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    // A socket of another user could be a trap set in a shared fallback folder.
    if (connected != 0 || !peer_is_this_user(fd.get()))
        return std::nullopt;

    const std::uint32_t header[2] = {number, static_cast<std::uint32_t>(payload.size())};
    std::uint32_t answer = 0;
    if (send_all(fd.get(), header, sizeof header) && send_all(fd.get(), payload.data(), payload.size()))
        receive_all(fd.get(), &answer, sizeof answer);
    return answer;
}

struct InstanceServer::Shared {
    Dispatch dispatch;
    Receive receive;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
    std::mutex mutex;
    std::condition_variable handled;
    bool stopping = false;

    ~Shared()
    {
        for (const int fd : {listener, wake[0], wake[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    void serve(const std::shared_ptr<Shared>& self);
    void answer(int client, const std::shared_ptr<Shared>& self);
    bool hand_over(HandOver hand_over, const std::shared_ptr<Shared>& self);
};

void InstanceServer::Shared::serve(const std::shared_ptr<Shared>& self)
{
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        Fd client(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (client.get() >= 0 && peer_is_this_user(client.get()))
            answer(client.get(), self);
    }
}

void InstanceServer::Shared::answer(int client, const std::shared_ptr<Shared>& self)
{
    // A sender that connects and stalls must not block the launches behind it for long.
    const timeval timeout{sender_timeout_seconds, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::uint32_t header[2];
    if (!receive_all(client, header, sizeof header) || header[1] > max_payload)
        return;
    std::string payload(header[1], '\0');
    if (!receive_all(client, payload.data(), payload.size()))
        return;
    if (header[0] == hand_over_message && !hand_over(parse_hand_over_payload(payload), self))
        return;
    send_all(client, &handled_answer, sizeof handled_answer);
}

// Runs the hand-over where `dispatch` puts it and waits until it has been handled, or until
// the server stops. The dispatched function may outlive the server, so it holds `self`.
bool InstanceServer::Shared::hand_over(HandOver hand_over, const std::shared_ptr<Shared>& self)
{
    struct Pending {
        bool done = false;
    };
    auto pending = std::make_shared<Pending>();
    dispatch([self, pending, hand_over = std::move(hand_over)] {
        {
            std::lock_guard lock(self->mutex);
            if (self->stopping)
                return;
        }
        self->receive(hand_over);
        std::lock_guard lock(self->mutex);
        pending->done = true;
        self->handled.notify_all();
    });
    std::unique_lock lock(mutex);
    handled.wait(lock, [&] { return pending->done || stopping; });
    return pending->done;
}

Result<std::unique_ptr<InstanceServer>> InstanceServer::listen(
    const std::string& socket_path, Dispatch dispatch, Receive receive)
{
    sockaddr_un address;
    if (!make_address(socket_path, address))
        return fail("socket path too long: " + socket_path);
    auto shared = std::make_shared<Shared>();
    shared->dispatch = std::move(dispatch);
    shared->receive = std::move(receive);
    shared->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (shared->listener < 0)
        return fail(std::string("cannot create a socket: ") + std::strerror(errno));
    // Only the lock's owner gets here, so a socket file at the path is an earlier instance's.
    ::unlink(socket_path.c_str());
    if (::bind(shared->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(socket_path.c_str(), 0600) != 0 || ::listen(shared->listener, 16) != 0)
        return fail("cannot listen at " + socket_path + ": " + std::strerror(errno));
    if (::pipe2(shared->wake, O_CLOEXEC) != 0)
        return fail(std::string("cannot create a pipe: ") + std::strerror(errno));
    shared->thread = std::thread([self = shared] { self->serve(self); });
    std::unique_ptr<InstanceServer> server(new InstanceServer());
    server->m_shared = std::move(shared);
    return server;
}

InstanceServer::~InstanceServer()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->handled.notify_all();
    }
    const char stop = 1;
    (void)!::write(m_shared->wake[1], &stop, 1);
    m_shared->thread.join();
}

} // namespace pirm
