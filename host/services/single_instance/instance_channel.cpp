#include "services/single_instance/instance_channel.h"

#include "services/single_instance/socket_address.h"
#include "services/single_instance/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pirm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t handled_answer = 1;
// A hand-over is a folder and a few arguments; anything larger is not one.
constexpr std::uint32_t max_payload = 4u << 20;

bool peer_is_this_user(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}

// Milliseconds left until the deadline, as poll takes them; 0 once it has passed.
int milliseconds_left(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
}

enum class Transfer { done, closed, timed_out };

// Waits until the socket is ready for `events`. False when the deadline passes first, or when
// `wake` (if any) becomes readable: the server is stopping.
bool wait_ready(int fd, short events, Clock::time_point deadline, int wake)
{
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(fds, wake >= 0 ? 2 : 1, milliseconds_left(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 || (ready > 0 && fds[1].revents != 0))
            return false;
        return true; // ready, or an error that the transfer which follows reports
    }
}

// Both transfers work on non-blocking sockets and wait for readiness before each step, so
// that the whole message, not each read, is held to the deadline.
Transfer send_all(int fd, const void* data, std::size_t size, Clock::time_point deadline, int wake = -1)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (!wait_ready(fd, POLLOUT, deadline, wake))
            return Transfer::timed_out;
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return Transfer::closed;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return Transfer::done;
}

Transfer receive_all(int fd, void* data, std::size_t size, Clock::time_point deadline, int wake = -1)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        if (!wait_ready(fd, POLLIN, deadline, wake))
            return Transfer::timed_out;
        const ssize_t n = ::recv(fd, bytes, size, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return Transfer::closed;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return Transfer::done;
}

std::string seconds_text(std::chrono::milliseconds duration)
{
    std::ostringstream text;
    text << std::chrono::duration<double>(duration).count() << " s";
    return text.str();
}

} // namespace

Result<std::optional<std::uint32_t>> send_instance_message(const std::string& socket_path,
    std::uint32_t number, std::string_view payload, std::chrono::milliseconds deadline)
{
    const Clock::time_point until = Clock::now() + deadline;
    const std::optional<std::uint32_t> nobody_listening;
    const auto address = SocketAddress::of(socket_path);
    if (!address || payload.size() > max_payload)
        return nobody_listening;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0)
        return nobody_listening;
    auto timed_out = [&] {
        return fail("the running instance did not take this launch within " + seconds_text(deadline));
    };
    // A listener whose queue of connections is full refuses at once; it is asked again.
    while (::connect(fd.get(), address->get(), address->size()) != 0) {
        if (errno != EAGAIN && errno != EINTR)
            return nobody_listening;
        if (Clock::now() >= until)
            return timed_out();
        ::poll(nullptr, 0, 10);
    }
    // A socket of another user could be a trap set in a shared fallback folder.
    if (!peer_is_this_user(fd.get()))
        return nobody_listening;

    const std::uint32_t header[2] = {number, static_cast<std::uint32_t>(payload.size())};
    std::uint32_t answer = 0;
    Transfer sent = send_all(fd.get(), header, sizeof header, until);
    if (sent == Transfer::done)
        sent = send_all(fd.get(), payload.data(), payload.size(), until);
    const Transfer received
        = sent == Transfer::done ? receive_all(fd.get(), &answer, sizeof answer, until) : sent;
    if (received == Transfer::timed_out)
        return timed_out();
    if (received == Transfer::closed)
        return fail("the running instance ended the exchange without taking this launch");
    return std::optional(answer);
}

struct InstanceServer::Shared {
    Dispatch dispatch;
    Receive receive;
    std::chrono::milliseconds deadline{};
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
    bool hand_over(HandOver hand_over, Clock::time_point until, const std::shared_ptr<Shared>& self);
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
        UniqueFd client(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (client.get() >= 0 && peer_is_this_user(client.get()))
            answer(client.get(), self);
    }
}

// One sender at a time, each held to the deadline from its acceptance to its answer, so a
// stalled sender delays the launches behind it by the deadline at most.
void InstanceServer::Shared::answer(int client, const std::shared_ptr<Shared>& self)
{
    const Clock::time_point until = Clock::now() + deadline;
    std::uint32_t header[2];
    if (receive_all(client, header, sizeof header, until, wake[0]) != Transfer::done
        || header[1] > max_payload)
        return;
    std::string payload(header[1], '\0');
    if (receive_all(client, payload.data(), payload.size(), until, wake[0]) != Transfer::done)
        return;
    if (header[0] == hand_over_message && !hand_over(parse_hand_over_payload(payload), until, self))
        return;
    send_all(client, &handled_answer, sizeof handled_answer, until, wake[0]);
}

// Runs the hand-over where `dispatch` puts it and waits until it has been handled. A hand-over
// the main thread has not begun by the deadline, or when the server stops, is dropped: it will
// not run later, after its sender was told it failed. The dispatched function may outlive the
// server, so it holds `self`.
bool InstanceServer::Shared::hand_over(
    HandOver hand_over, Clock::time_point until, const std::shared_ptr<Shared>& self)
{
    enum class State { waiting, running, done, dropped };
    auto state = std::make_shared<State>(State::waiting);
    dispatch([self, state, hand_over = std::move(hand_over)] {
        {
            std::lock_guard lock(self->mutex);
            if (self->stopping || *state == State::dropped)
                return;
            *state = State::running;
        }
        self->receive(hand_over);
        std::lock_guard lock(self->mutex);
        *state = State::done;
        self->handled.notify_all();
    });
    std::unique_lock lock(mutex);
    handled.wait_until(lock, until, [&] { return *state != State::waiting || stopping; });
    if (*state == State::waiting) {
        *state = State::dropped;
        return false;
    }
    // Once begun, the hand-over is seen through.
    handled.wait(lock, [&] { return *state == State::done || stopping; });
    return *state == State::done;
}

Result<std::unique_ptr<InstanceServer>> InstanceServer::listen(
    const std::string& socket_path, Dispatch dispatch, Receive receive, std::chrono::milliseconds deadline)
{
    const auto address = SocketAddress::of(socket_path);
    if (!address)
        return fail("cannot listen at " + socket_path + ": " + address.error().message);
    auto shared = std::make_shared<Shared>();
    shared->dispatch = std::move(dispatch);
    shared->receive = std::move(receive);
    shared->deadline = deadline;
    shared->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (shared->listener < 0)
        return fail(std::string("cannot create a socket: ") + std::strerror(errno));
    // Only the lock's owner gets here, so a socket file at the path is an earlier instance's.
    // The sticky bit keeps the runtime folder's periodic clean-up away from the socket.
    ::unlinkat(address->folder(), address->name(), 0);
    if (::bind(shared->listener, address->get(), address->size()) != 0
        || ::fchmodat(address->folder(), address->name(), S_ISVTX | S_IRUSR | S_IWUSR, 0) != 0
        || ::listen(shared->listener, 16) != 0)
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
