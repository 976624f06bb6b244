/*
 * Carries a page's credential commands to a blocking store without blocking the caller. A call is
 * checked and queued on the calling thread, run against the store on the worker, and its answer
 * handed to the host's dispatch for delivery. At exit the store is cancelled and the worker
 * joined.
 */
#include "services/credentials/credentials_service.h"

#include "services/args.h"
#include "services/service_host.h"

#include <memory>
#include <utility>

namespace pirm {

CredentialsService::CredentialsService(CredentialStore& store, std::set<std::string, std::less<>> names)
    : store_(store)
    , names_(std::move(names))
{
}

Result<> CredentialsService::init(const Json&, ServiceHost& host)
{
    // Jobs on the worker use this pointer to send answers, so init must come before the first
    // invoke.
    host_ = &host;
    return {};
}

bool CredentialsService::has_command(std::string_view command) const
{
    return command == "read" || command == "write" || command == "remove";
}

void CredentialsService::invoke(Invocation call)
{
    if (!has_command(call.command)) {
        call.reply(fail("Command " + call.command + " not found"));
        return;
    }
    // The reply is shared so that a job the queue refuses can still be answered here.
    auto reply = std::make_shared<Reply>(std::move(call.reply));
    bool posted = worker_.post([this, reply, command = std::move(call.command), args = std::move(call.args)] {
        Result<Json> answer = run(command, args);
        // The reply is not called on the worker; the answer moves into a closure that the host
        // runs.
        host_->dispatch([reply, answer = std::move(answer)]() mutable { (*reply)(std::move(answer)); });
    });
    if (!posted)
        (*reply)(fail("the credential store is closed: the program is exiting"));
}

Result<Json> CredentialsService::run(const std::string& command, const Json& args)
{
    Result<std::string> name = string_arg(args, "name");
    if (!name)
        return tl::unexpected(name.error());
    // Checked before the store is touched, so a page cannot reach other records in the user's
    // keyring.
    if (!names_.contains(*name))
        return fail("no credential record is named \"" + *name + "\"");

    if (command == "read") {
        // A store failure passes through map unchanged; an absent record becomes null, while an
        // empty secret stays an empty string.
        return store_.read(*name).map(
            [](const std::optional<std::string>& secret) { return secret ? Json(*secret) : Json(); });
    }
    if (command == "write") {
        Result<std::string> secret = string_arg(args, "secret");
        if (!secret)
            return tl::unexpected(secret.error());
        return store_.write(*name, *secret).map([] { return Json(); });
    }
    // Whatever is left is taken to be "remove", since invoke admits just three names. A command
    // added to has_command needs its own branch above, or it would delete the record.
    return store_.remove(*name).map([] { return Json(); });
}

void CredentialsService::on_exit()
{
    // A call waiting for the store (or for the user at its prompt) must not hold up the exit.
    store_.cancel();
    // Must follow the cancel: joining first would wait for a call that is still blocked.
    worker_.stop_and_join();
}

} // namespace pirm
