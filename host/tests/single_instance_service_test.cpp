#include "queued_service_host.h"

#include "services/single_instance/instance_lock.h"
#include "services/single_instance/instance_names.h"
#include "services/single_instance/single_instance_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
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
    std::unique_ptr<SingleInstanceService> service(HandOver launch)
    {
        return std::make_unique<SingleInstanceService>(
            std::move(launch), [this](const HandOver& h) { received.push_back(h); }, [this] { ++ended; });
    }

    fs::path root;
    Folders folders;
    std::vector<HandOver> received;
    int ended = 0;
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

TEST_F(SingleInstanceServiceTest, ALockHeldWithoutASocketMakesAnIndependentInstance)
{
    fs::create_directories(folders.runtime_dir);
    const auto paths = instance_paths(instance_names(identifier), folders.runtime_dir);
    InstanceLock held_by_a_starting_instance(paths.lock);
    ASSERT_EQ(held_by_a_starting_instance.state(), InstanceLock::State::owned);

    QueuedServiceHost host(folders);
    auto launch = service({"/", {"/opt/pirm", "pirm://x"}});
    ASSERT_TRUE(launch->init(Json::object(), host));
    EXPECT_EQ(launch->role(), Role::independent);
    EXPECT_FALSE(launch->receives_hand_overs());
    EXPECT_EQ(ended, 0);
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
