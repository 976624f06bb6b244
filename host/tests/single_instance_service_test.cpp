#include "queued_service_host.h"

#include "services/single_instance/instance_channel.h"
#include "services/single_instance/instance_lock.h"
#include "services/single_instance/instance_names.h"
#include "services/single_instance/single_instance_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pirm {
namespace {

namespace fs = std::filesystem;
using testing::QueuedServiceHost;
using Role = SingleInstanceService::Role;

// QueuedServiceHost's identifier.
const std::string identifier = "com.user.pirm-test";

class SingleInstanceServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pirm-single-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The runtime folder itself is made by the service when missing.
        folders.runtime_dir = (root / "runtime").string();
    }
    void TearDown() override { fs::remove_all(root); }

    // A service whose hand-overs are recorded and whose end is recorded instead of exiting.
    std::unique_ptr<SingleInstanceService> service(
        HandOver launch, SingleInstanceService::Deadlines deadlines = {})
    {
        return std::make_unique<SingleInstanceService>(
            std::move(launch), [this](const HandOver& h) { received.push_back(h); }, [this] { ++ended; }, err,
            deadlines);
    }

    fs::path root;
    Folders folders;
    std::vector<HandOver> received;
    int ended = 0;
    std::ostringstream err;
};

TEST_F(SingleInstanceServiceTest, ALaterLaunchHandsOverAndEnds)
{
    QueuedServiceHost host(folders);
    auto first = service({"/home/u", {"/opt/pirm"}});
    ASSERT_TRUE(first->init(Json::object(), host));
    EXPECT_EQ(first->role(), Role::first);
    EXPECT_TRUE(first->receives_hand_overs());
    EXPECT_EQ(fs::status(folders.runtime_dir).permissions() & fs::perms::all, fs::perms::owner_all);

    // The later launch blocks until the first instance's main thread has handled it.
    QueuedServiceHost later_host(folders);
    auto later = service({"/tmp/cwd", {"/opt/pirm", "pirm://auth#t=1"}});
    std::thread launch([&] { ASSERT_TRUE(later->init(Json::object(), later_host)); });
    ASSERT_TRUE(host.run_one());
    launch.join();

    EXPECT_EQ(later->role(), Role::handed_over);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].working_directory, "/tmp/cwd");
    EXPECT_EQ(received[0].arguments, (std::vector<std::string>{"/opt/pirm", "pirm://auth#t=1"}));
}

// A socket's address holds at most 107 bytes; a runtime folder inside a long home folder is longer.
TEST_F(SingleInstanceServiceTest, AHandOverReachesTheInstanceWhateverTheRuntimeFolderLength)
{
    const std::size_t socket_name = instance_paths(instance_names(identifier), "").socket.size();
    const std::size_t address_size = sizeof(sockaddr_un::sun_path);
    struct Case {
        std::string name;
        fs::path runtime_dir;
    };
    const Case cases[] = {
        {"a short folder", root / "run"},
        {"a socket path of 108 bytes",
            root / std::string(address_size - root.string().size() - 2 - socket_name, 'r')},
        {"a folder of 400 bytes and more", root / std::string(200, 'h') / std::string(200, 'o') / "runtime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        ended = 0;
        err.str("");
        folders.runtime_dir = c.runtime_dir.string();
        fs::create_directories(c.runtime_dir.parent_path());
        const auto paths = instance_paths(instance_names(identifier), folders.runtime_dir);
        QueuedServiceHost host(folders);
        auto first = service({"/", {"/opt/pirm"}});
        ASSERT_TRUE(first->init(Json::object(), host));
        EXPECT_TRUE(first->receives_hand_overs());

        QueuedServiceHost later_host(folders);
        auto later = service({"/w", {"/opt/pirm", "pirm://x"}}, {.sender = std::chrono::milliseconds(2'000)});
        std::thread launch([&] {
            auto started = later->init(Json::object(), later_host);
            EXPECT_TRUE(started) << started.error().message;
        });
        host.run_one(std::chrono::milliseconds(3'000));
        launch.join();

        EXPECT_EQ(later->role(), Role::handed_over);
        EXPECT_EQ(received.size(), 1u);
        EXPECT_EQ(err.str(), "");
        // The socket stays in the private folder, under its own name.
        EXPECT_EQ(fs::status(folders.runtime_dir).permissions() & fs::perms::all, fs::perms::owner_all);
        struct stat status {};
        ASSERT_EQ(::lstat(paths.socket.c_str(), &status), 0) << paths.socket.size() << " bytes";
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, S_ISVTX | S_IRUSR | S_IWUSR);
        first->on_exit();
    }
}

// The lock alone keeps a second instance from running; without its socket the first instance
// still runs, but later launches cannot reach it, so it says why.
TEST_F(SingleInstanceServiceTest, AnInstanceThatCannotListenSaysWhyOnce)
{
    const auto paths = instance_paths(instance_names(identifier), folders.runtime_dir);
    fs::create_directories(paths.socket); // a folder in the socket's place
    QueuedServiceHost host(folders);
    auto first = service({"/", {"/opt/pirm"}});
    ASSERT_TRUE(first->init(Json::object(), host));
    EXPECT_EQ(first->role(), Role::first);
    EXPECT_FALSE(first->receives_hand_overs());

    const std::string said = err.str();
    const std::string reason = "cannot listen at " + paths.socket + ": " + std::strerror(EADDRINUSE);
    EXPECT_NE(said.find(reason), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    first->on_exit();
}

TEST_F(SingleInstanceServiceTest, AfterTheFirstInstanceExitsTheNextLaunchIsFirstAndNothingWasRemoved)
{
    QueuedServiceHost host(folders);
    auto first = service({"/", {"/opt/pirm"}});
    ASSERT_TRUE(first->init(Json::object(), host));
    first->on_exit();

    const auto paths = instance_paths(instance_names(identifier), folders.runtime_dir);
    EXPECT_TRUE(fs::exists(paths.lock));
    EXPECT_TRUE(fs::exists(paths.socket));

    auto next = service({"/", {"/opt/pirm", "pirm://x"}});
    ASSERT_TRUE(next->init(Json::object(), host));
    EXPECT_EQ(next->role(), Role::first);
    EXPECT_TRUE(next->receives_hand_overs());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(received.empty());
    next->on_exit();
}

// Only the launch that holds the lock runs the program: one that finds it held waits for its
// holder to listen, and fails when the holder never does.
TEST_F(SingleInstanceServiceTest, ALockHeldByAnInstanceThatNeverListensFailsTheLaunch)
{
    fs::create_directories(folders.runtime_dir);
    const auto paths = instance_paths(instance_names(identifier), folders.runtime_dir);
    InstanceLock held_by_a_starting_instance(paths.lock);
    ASSERT_EQ(held_by_a_starting_instance.state(), InstanceLock::State::owned);

    QueuedServiceHost host(folders);
    auto launch = service({"/", {"/opt/pirm", "pirm://x"}}, {.sender = std::chrono::milliseconds(300)});
    auto started = launch->init(Json::object(), host);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message, "the running instance did not listen for this launch within 0.3 s");
    EXPECT_NE(launch->role(), Role::independent);
    EXPECT_FALSE(launch->receives_hand_overs());
    EXPECT_EQ(ended, 0);
}

// A holder that listens only after the launch has found its lock still takes the launch.
TEST_F(SingleInstanceServiceTest, ALaunchThatFindsTheLockHeldIsTakenOnceItsHolderListens)
{
    fs::create_directories(folders.runtime_dir);
    const auto paths = instance_paths(instance_names(identifier), folders.runtime_dir);
    InstanceLock held_by_a_starting_instance(paths.lock);
    ASSERT_EQ(held_by_a_starting_instance.state(), InstanceLock::State::owned);

    QueuedServiceHost later_host(folders);
    auto later = service({"/w", {"/opt/pirm", "pirm://x"}});
    std::thread launch([&] { EXPECT_TRUE(later->init(Json::object(), later_host)); });
    QueuedServiceHost host(folders);
    auto server = InstanceServer::listen(
        paths.socket, [&host](std::function<void()> fn) { host.dispatch(std::move(fn)); },
        [this](const HandOver& h) { received.push_back(h); });
    ASSERT_TRUE(server.has_value()) << server.error().message;
    EXPECT_TRUE(host.run_one());
    launch.join();

    EXPECT_EQ(later->role(), Role::handed_over);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].arguments, (std::vector<std::string>{"/opt/pirm", "pirm://x"}));
}

// The running instance stops listening at its exit, a moment before it lets go of the lock; a
// launch that it was taking then takes the lock instead.
TEST_F(SingleInstanceServiceTest, ALaunchWhoseHolderQuitsDuringTheExchangeRunsTheProgram)
{
    QueuedServiceHost host(folders); // its main thread never takes the hand-over: it is closing
    auto first = service({"/", {"/opt/pirm"}});
    ASSERT_TRUE(first->init(Json::object(), host));

    QueuedServiceHost later_host(folders);
    auto later = service({"/w", {"/opt/pirm", "pirm://x"}});
    Result<> started;
    std::thread launch([&] { started = later->init(Json::object(), later_host); });
    ASSERT_TRUE(host.wait_for_queued()) << "the hand-over reached the running instance";
    first->on_exit();
    launch.join();

    ASSERT_TRUE(started) << started.error().message;
    EXPECT_EQ(later->role(), Role::first);
    EXPECT_TRUE(later->receives_hand_overs());
    EXPECT_EQ(ended, 0);
    // The hand-over left queued for the closed instance's main thread is dropped.
    ASSERT_TRUE(host.run_one());
    EXPECT_TRUE(received.empty());
    later->on_exit();
}

TEST_F(SingleInstanceServiceTest, TheLockFileAndTheSocketKeepTheStickyBit)
{
    QueuedServiceHost host(folders);
    auto first = service({"/", {"/opt/pirm"}});
    ASSERT_TRUE(first->init(Json::object(), host));
    const auto paths = instance_paths(instance_names(identifier), folders.runtime_dir);
    for (const std::string& path : {paths.lock, paths.socket}) {
        SCOPED_TRACE(path);
        struct stat status {};
        ASSERT_EQ(::lstat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, S_ISVTX | S_IRUSR | S_IWUSR);
    }
    first->on_exit();
}

TEST_F(SingleInstanceServiceTest, ALaunchTheRunningInstanceDoesNotTakeFailsAndSaysWhy)
{
    QueuedServiceHost host(folders); // its main thread never runs: the instance is stopped
    auto first = service({"/", {"/opt/pirm"}});
    ASSERT_TRUE(first->init(Json::object(), host));

    QueuedServiceHost later_host(folders);
    auto later = service({"/", {"/opt/pirm", "pirm://x"}}, {.sender = std::chrono::milliseconds(300)});
    auto started = later->init(Json::object(), later_host);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message, "the running instance did not take this launch within 0.3 s");
    EXPECT_NE(later->role(), Role::handed_over);
    EXPECT_EQ(ended, 0);
    first->on_exit();
}

// A link at the lock's path cannot be locked; such a launch must not take the socket over from
// the instance that may be running, and says why.
TEST_F(SingleInstanceServiceTest, ALockThatCannotBeTakenLeavesTheSocketAlone)
{
    const auto paths = instance_paths(instance_names(identifier), folders.runtime_dir);
    struct Case {
        std::string name;
        bool instance_running;
        Role role;
    };
    const Case cases[] = {
        {"with an instance running, the launch is handed to it", true, Role::handed_over},
        {"with none, the launch runs on its own", false, Role::independent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folders.runtime_dir);
        received.clear();
        ended = 0;
        err.str("");
        QueuedServiceHost host(folders);
        auto first = service({"/", {"/opt/pirm"}});
        ASSERT_TRUE(first->init(Json::object(), host));
        if (!c.instance_running)
            first.reset(); // gone, leaving its socket file behind
        fs::remove(paths.lock);
        fs::create_symlink(root / "elsewhere", paths.lock);
        struct stat socket_before {};
        ASSERT_EQ(::lstat(paths.socket.c_str(), &socket_before), 0);

        QueuedServiceHost later_host(folders);
        auto later = service({"/w", {"/opt/pirm", "pirm://x"}});
        std::thread launch([&] { EXPECT_TRUE(later->init(Json::object(), later_host)); });
        if (c.instance_running) {
            EXPECT_TRUE(host.run_one());
        }
        launch.join();

        EXPECT_EQ(later->role(), c.role);
        EXPECT_FALSE(later->receives_hand_overs());
        EXPECT_EQ(received.size(), c.instance_running ? 1u : 0u);
        EXPECT_NE(err.str().find("cannot open the lock file " + paths.lock), std::string::npos) << err.str();
        struct stat socket_after {};
        ASSERT_EQ(::lstat(paths.socket.c_str(), &socket_after), 0);
        EXPECT_EQ(socket_after.st_ino, socket_before.st_ino) << "the socket file was replaced";
        EXPECT_FALSE(fs::exists(root / "elsewhere"));
        if (c.instance_running) {
            // The running instance still receives hand-overs.
            auto next_launch = service({"/", {"/opt/pirm"}});
            std::thread next([&] { EXPECT_TRUE(next_launch->init(Json::object(), later_host)); });
            EXPECT_TRUE(host.run_one());
            next.join();
            EXPECT_EQ(received.size(), 2u);
            first->on_exit();
        }
    }
}

TEST_F(SingleInstanceServiceTest, ALaunchInAnotherProcessExitsWithStatusZero)
{
    QueuedServiceHost host(folders);
    auto first = service({"/", {"/opt/pirm"}});
    ASSERT_TRUE(first->init(Json::object(), host));

    const pid_t child = ::fork();
    if (child == 0) {
        // The real ending of a launch that handed over.
        QueuedServiceHost child_host(folders);
        SingleInstanceService later({"/w", {"/opt/pirm", "pirm://auth#a=b|c"}}, [](const HandOver&) {});
        (void)later.init(Json::object(), child_host);
        ::_exit(3); // only reached when the launch did not hand over
    }
    ASSERT_TRUE(host.run_one());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(received.size(), 1u);
    // The "|" inside the URL splits it in two.
    EXPECT_EQ(received[0].arguments, (std::vector<std::string>{"/opt/pirm", "pirm://auth#a=b", "c"}));
}

} // namespace
} // namespace pirm
