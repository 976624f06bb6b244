/*
 * Drives the credentials service through invoke, with an in-memory store and a host that holds
 * queued replies until a test runs them. The fixture starts the service with google_token as the
 * one record name it keeps. The call helper sends a command, checks that no answer came early and
 * runs one queued reply; the ordering and exit tests invoke the service directly, because they
 * need several pending calls or none. The store stays open to the tests, which plant records in
 * it, make it unavailable and look at what is left.
 */
#include "services/credentials/credentials_service.h"

#include "tests/fake_platform.h"
#include "tests/queued_service_host.h"

#include <gtest/gtest.h>

namespace pirm {
namespace {

using testing::MemoryCredentialStore;
using testing::QueuedServiceHost;

class CredentialsServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.init(Json::object(), host)); }

    // Sends a call; answers what the page receives once the main thread has run the reply.
    Result<Json> call(const std::string& command, Json args)
    {
        std::optional<Result<Json>> answer;
        service.invoke(
            Invocation{command, std::move(args), "main", [&](Result<Json> result) { answer = result; }});
        EXPECT_FALSE(answer.has_value()) << "answered before the main thread ran the reply";
        // One task is run per call, so a command that queued nothing gives the error "no answer"
        // instead of leaving the test waiting.
        if (!host.run_one())
            return fail("no answer");
        return answer.value_or(fail("no answer"));
    }

    // The store and the host are declared before the service and so are destroyed after it; the
    // service is built from the store and is given the host in SetUp.
    MemoryCredentialStore store;
    QueuedServiceHost host;
    CredentialsService service{store, {"google_token"}};
};

TEST_F(CredentialsServiceTest, KeepsReadsAndRemovesTheNamedRecord)
{
    const Json name = {{"name", "google_token"}};
    EXPECT_EQ(call("read", name), Json()) << "no record reads as null";
    const std::string record = R"({"accessToken":"ya29.x","expiresIn":"2026-12-14T21:16:04.123Z"})";
    EXPECT_EQ(call("write", {{"name", "google_token"}, {"secret", record}}), Json());
    EXPECT_EQ(store.records.at("google_token"), record);
    // The record is JSON text, but it must come back as the same string, not as a parsed object.
    EXPECT_EQ(call("read", name), Json(record));
    EXPECT_EQ(call("write", {{"name", "google_token"}, {"secret", "second"}}), Json());
    EXPECT_EQ(call("read", name), Json("second")) << "a write replaces the record";
    EXPECT_EQ(call("remove", name), Json());
    EXPECT_EQ(call("read", name), Json());
    EXPECT_EQ(call("remove", name), Json()) << "removing what is not there succeeds";
}

TEST_F(CredentialsServiceTest, RefusesCallsThatNameNoKeptRecordOrLackAnArgument)
{
    // Planted behind the service's back: the record exists, so a refusal must come from the list
    // of kept names and not from a failed lookup.
    store.records["other"] = "kept elsewhere";
    struct Case {
        std::string command;
        Json args;
        std::string refusal;
    };
    const Case cases[] = {
        {"read", {{"name", "other"}}, "no credential record is named \"other\""},
        {"remove", {{"name", "other"}}, "no credential record is named \"other\""},
        {"write", {{"name", "other"}, {"secret", "x"}}, "no credential record is named \"other\""},
        {"read", Json::object(), "missing argument name"},
        {"write", {{"name", "google_token"}}, "missing argument secret"},
        {"write", {{"name", "google_token"}, {"secret", 5}}, "invalid argument secret: expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.args.dump());
        Result<Json> answer = call(c.command, c.args);
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error().message, c.refusal);
    }
    // The refused remove left the planted record alone, and the two incomplete writes did not
    // create google_token.
    EXPECT_EQ(store.records, (std::map<std::string, std::string>{{"other", "kept elsewhere"}}));
    EXPECT_FALSE(service.has_command("list"));
}

TEST_F(CredentialsServiceTest, AStoreThatIsNotRunningFailsEachCommandWithItsOwnText)
{
    store.unavailable = "No credential store is available: the Secret Service could not be reached";
    for (const auto& [command, args] : {std::pair<std::string, Json>{"read", {{"name", "google_token"}}},
             {"write", {{"name", "google_token"}, {"secret", "ya29.secret"}}},
             {"remove", {{"name", "google_token"}}}}) {
        SCOPED_TRACE(command);
        Result<Json> answer = call(command, args);
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error().message, store.unavailable);
    }
}

TEST_F(CredentialsServiceTest, CallsRunInTheOrderTheyCame)
{
    std::vector<Json> answers;
    // An error becomes the text "error" in the list, so a failed call shows at its own position.
    auto record = [&](Result<Json> result) { answers.push_back(result ? *result : Json("error")); };
    // The four calls are sent before a reply runs. Had the first read overtaken the write, the
    // second answer would be null instead of "a".
    service.invoke(Invocation{"write", {{"name", "google_token"}, {"secret", "a"}}, "main", record});
    service.invoke(Invocation{"read", {{"name", "google_token"}}, "main", record});
    service.invoke(Invocation{"remove", {{"name", "google_token"}}, "main", record});
    service.invoke(Invocation{"read", {{"name", "google_token"}}, "main", record});
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(host.run_one());
    EXPECT_EQ(answers, (std::vector<Json>{Json(), Json("a"), Json(), Json()}));
}

TEST_F(CredentialsServiceTest, TheExitCancelsAWaitingStoreAndRefusesLaterCalls)
{
    service.on_exit();
    EXPECT_TRUE(store.cancelled);
    std::optional<Result<Json>> answer;
    service.invoke(Invocation{
        "read", {{"name", "google_token"}}, "main", [&](Result<Json> result) { answer = result; }});
    // This refusal arrives inside invoke, without run_one, while the call helper treats such an
    // early answer as a failure.
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(answer->has_value());
    EXPECT_EQ(answer->error().message, "the credential store is closed: the program is exiting");
}

} // namespace
} // namespace pirm
