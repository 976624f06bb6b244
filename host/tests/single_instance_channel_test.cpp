/*
 * Exercises the lock that decides which launch is the running instance, and the Unix socket over
 * which a later launch passes it a working directory and arguments. A received hand-over is queued
 * on the host, and the test body plays the main thread by calling run_one, so the test decides
 * when, or whether, the sender gets its answer. Sends that need that step run on another thread,
 * because they block until the answer comes. Forked children stand in for instances that die or
 * belong to another user.
 */
#include "queued_service_host.h"

#include "services/single_instance/instance_channel.h"
#include "services/single_instance/instance_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pirm {
namespace {

namespace fs = std::filesystem;
using testing::QueuedServiceHost;

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the trailing X characters in place, so the string must be writable
        // and holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "pirm-instance-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        socket_path = (dir / "app-sic.sock").string();
        lock_path = (dir / "app-sim.lock").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts a server whose callbacks keep references to host and received, so callers declare
    // both before the server and they are destroyed after it. A failure to listen is recorded and
    // gives null, which callers must check before going on.
    std::unique_ptr<InstanceServer> listen(QueuedServiceHost& host, std::vector<HandOver>& received,
        std::chrono::milliseconds deadline = receiver_deadline)
    {
        auto server = InstanceServer::listen(
            socket_path, [&](std::function<void()> fn) { host.dispatch(std::move(fn)); },
            [&](const HandOver& hand_over) { received.push_back(hand_over); }, deadline);
        EXPECT_TRUE(server) << (server ? "" : server.error().message);
        return server ? std::move(*server) : nullptr;
    }

    fs::path dir;
    std::string socket_path;
    std::string lock_path;
};

TEST_F(InstanceChannelTest, TheLockBelongsToOneHolderAtATime)
{
    auto first = std::make_unique<InstanceLock>(lock_path);
    EXPECT_EQ(first->state(), InstanceLock::State::owned);
    // The temporary lock is destroyed at the end of this statement, so it cannot disturb the later
    // checks. Both objects live in one process, which shows that the lock excludes by holder and
    // not by process.
    EXPECT_EQ(InstanceLock(lock_path).state(), InstanceLock::State::held_elsewhere);

    first.reset();
    EXPECT_EQ(InstanceLock(lock_path).state(), InstanceLock::State::owned);
    EXPECT_TRUE(fs::exists(lock_path)) << "the lock file is never removed";

    // The parent folder does not exist, so no lock file can be made there; that is reported apart
    // from a lock held by someone else.
    EXPECT_EQ(InstanceLock((dir / "missing" / "x.lock").string()).state(), InstanceLock::State::unavailable);
}

TEST_F(InstanceChannelTest, AProcessThatDiesReleasesTheLock)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        InstanceLock held(lock_path);
        const char state = held.state() == InstanceLock::State::owned ? 'y' : 'n';
        (void)!::write(ready[1], &state, 1);
        ::pause(); // killed below, without any clean-up of its own
        ::_exit(1);
    }
    char state = 0;
    // Blocks until the child has tried the lock. Without this step the parent could take the lock
    // first and the child would report 'n'.
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'y');
    EXPECT_EQ(InstanceLock(lock_path).state(), InstanceLock::State::held_elsewhere);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // waitpid has returned by now, so the kernel has already closed the child's descriptors, and
    // with them its hold on the lock.
    EXPECT_EQ(InstanceLock(lock_path).state(), InstanceLock::State::owned);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(InstanceChannelTest, TheSenderIsAnsweredOnlyAfterTheHandOverWasHandled)
{
    QueuedServiceHost host;
    std::vector<HandOver> received;
    auto server = listen(host, received);
    ASSERT_TRUE(server);

    const std::string payload = build_hand_over_payload({"/home/u", {"/opt/pirm", "pirm://auth#a=1"}});
    // The send blocks until run_one below, so calling it on this thread would stall the test until
    // a deadline passed.
    auto answer = std::async(
        std::launch::async, [&] { return send_instance_message(socket_path, hand_over_message, payload); });

    // The hand-over waits for the main thread; the sender waits with it.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_TRUE(host.run_one());
    EXPECT_EQ(answer.get(), 1u);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].working_directory, "/home/u");
    EXPECT_EQ(received[0].arguments, (std::vector<std::string>{"/opt/pirm", "pirm://auth#a=1"}));
}

TEST_F(InstanceChannelTest, AnotherMessageNumberIsAnsweredAndIgnored)
{
    QueuedServiceHost host;
    std::vector<HandOver> received;
    auto server = listen(host, received);
    ASSERT_TRUE(server);

    // No second thread is needed: a number other than hand_over_message is answered without the
    // main thread, and run_one then finds nothing queued.
    EXPECT_EQ(send_instance_message(socket_path, 1543, "x|y"), 1u);
    EXPECT_FALSE(host.run_one(std::chrono::milliseconds(50)));
    EXPECT_TRUE(received.empty());
}

TEST_F(InstanceChannelTest, NobodyListeningMeansNoAnswer)
{
    // A send has three outcomes: an answer number, nullopt when nobody is there to talk to, and an
    // error when an exchange began but failed.
    EXPECT_EQ(send_instance_message(socket_path, hand_over_message, "|x"), std::nullopt);

    // A socket file left behind by an instance that has ended.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_path.c_str());
    // bind alone creates the socket file, and closing the descriptor does not remove it.
    // Connecting to it is then refused, which must count as nobody listening.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(fs::exists(socket_path));
    EXPECT_EQ(send_instance_message(socket_path, hand_over_message, "|x"), std::nullopt);

    // The next first instance takes the path over.
    QueuedServiceHost host;
    std::vector<HandOver> received;
    auto server = listen(host, received);
    ASSERT_TRUE(server);
    EXPECT_EQ(send_instance_message(socket_path, 1, ""), 1u);
}

TEST_F(InstanceChannelTest, StoppingWhileAHandOverWaitsEndsTheWaitAndLeavesTheSocketFile)
{
    QueuedServiceHost host;
    std::vector<HandOver> received;
    auto server = listen(host, received);
    ASSERT_TRUE(server);

    auto answer = std::async(std::launch::async,
        [&] { return send_instance_message(socket_path, hand_over_message, std::string("/|/p") + '\0'); });
    // The hand-over waits for the main thread, and the sender with it.
    ASSERT_TRUE(host.wait_for_queued());
    // A zero wait only polls: the hand-over is queued but has not run, so the sender must still be
    // blocked.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // The server has to go while its function is still queued; running the queue first would
    // answer the sender normally.
    server.reset();
    auto ended = answer.get();
    ASSERT_FALSE(ended) << "the receiver went away before answering";
    EXPECT_EQ(ended.error().message, "the running instance ended the exchange without taking this launch");

    // The function still queued for the main thread finds the server gone and does nothing.
    ASSERT_TRUE(host.run_one());
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(fs::exists(socket_path));
}

// A stopped running instance must not hold a launch, nor a stalled sender the launches behind it.
TEST_F(InstanceChannelTest, EachEndHoldsTheWholeExchangeToADeadline)
{
    using std::chrono::milliseconds;
    // The shorter of the two deadlines is the one meant to expire; the 60 s on the other side
    // keeps it out of play.
    struct Case {
        std::string name;
        milliseconds receiver;
        milliseconds sender;
        bool main_thread_runs;
        bool stalled_sender_ahead;
        std::string failure; // empty: the launch is taken
    };
    // In the first row the sender gives up after 300 ms, hence "0.3 s" in its message. In the
    // second the receiver closes after 200 ms, long before the sender's 60 s are over.
    const Case cases[] = {
        {"the running instance is stopped", milliseconds(60'000), milliseconds(300), false, false,
            "the running instance did not take this launch within 0.3 s"},
        {"the running instance gives up first", milliseconds(200), milliseconds(60'000), false, false,
            "the running instance ended the exchange without taking this launch"},
        {"a sender ahead trickles its message", milliseconds(300), milliseconds(60'000), true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueuedServiceHost host;
        std::vector<HandOver> received;
        auto server = listen(host, received, c.receiver);
        ASSERT_TRUE(server);

        std::atomic<bool> stop_trickling = false;
        std::thread trickler;
        if (c.stalled_sender_ahead) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, socket_path.c_str());
            // Connecting before the real launch is sent puts this connection ahead of it in the
            // server's queue.
            ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            // One byte now and then, never the whole message: no single read ever waits long.
            trickler = std::thread([fd, &stop_trickling] {
                const char byte = 0;
                // MSG_NOSIGNAL makes send fail once the server has closed the connection, which
                // ends the loop; otherwise SIGPIPE would kill the test process.
                while (!stop_trickling && ::send(fd, &byte, 1, MSG_NOSIGNAL) == 1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ::close(fd);
            });
        }
        auto answer = std::async(std::launch::async, [&] {
            // Written out by hand: the working directory first, then the arguments, separated by
            // "|".
            return send_instance_message(socket_path, hand_over_message, "/w|/opt/pirm|pirm://x", c.sender);
        });
        if (c.main_thread_runs) {
            // Not a fatal assertion, since returning here would destroy a trickler that is still
            // joinable and terminate the program.
            EXPECT_TRUE(host.run_one());
        }
        auto delivered = answer.get();
        stop_trickling = true;
        if (trickler.joinable())
            trickler.join();
        if (c.failure.empty()) {
            EXPECT_EQ(delivered, 1u);
            EXPECT_EQ(received.size(), 1u);
        } else {
            ASSERT_FALSE(delivered);
            EXPECT_EQ(delivered.error().message, c.failure);
            // A hand-over given up by its receiver does not arrive later.
            host.run_one(std::chrono::milliseconds(50));
            // Only the second row qualifies, 200 ms against 60 s. In the first row the receiver is
            // still willing to wait when the sender leaves, so a late arrival is not ruled out and
            // not checked.
            if (c.receiver < c.sender) {
                EXPECT_TRUE(received.empty());
            }
        }
    }
}

// A socket in the folder that belongs to another user could be a trap: nothing is sent to it.
TEST_F(InstanceChannelTest, AListenerOfAnotherUserIsNobody)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can listen as another user";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The listener's credentials are those of the process when it starts listening.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket_path.c_str());
        // bind comes before the change of user because the folder made by mkdtemp is open to its
        // owner alone. Any step that fails stops the chain and reports 'n'.
        const bool listening = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::setresuid(65534, 65534, 65534) == 0 && ::listen(fd, 4) == 0;
        const char state = listening ? 'y' : 'n';
        (void)!::write(ready[1], &state, 1);
        ::pause();
        ::_exit(1);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'y');
    // The child is listening but never accepts, so the result rests on who owns the listener. It
    // is the same nullopt as for an empty path, not an error.
    EXPECT_EQ(send_instance_message(socket_path, hand_over_message, "|x"), std::nullopt);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(InstanceChannelTest, AnOversizedMessageIsDropped)
{
    QueuedServiceHost host;
    std::vector<HandOver> received;
    auto server = listen(host, received);
    ASSERT_TRUE(server);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The header is the message number, then the payload length. This one announces 4,294,967,295
    // bytes and sends none, so the server has only the header to judge by.
    const std::uint32_t header[2] = {hand_over_message, 0xFFFFFFFFu};
    ASSERT_EQ(::write(fd, header, sizeof header), static_cast<ssize_t>(sizeof header));
    std::uint32_t answer = 0;
    // Zero from read means end of stream; an answer would have been four bytes.
    EXPECT_EQ(::read(fd, &answer, sizeof answer), 0) << "closed without an answer";
    ::close(fd);

    // The server goes on serving.
    EXPECT_EQ(send_instance_message(socket_path, 1, ""), 1u);
    EXPECT_TRUE(received.empty());
}

} // namespace
} // namespace pirm
