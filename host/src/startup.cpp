/*
 * Takes the program from building its context to its exit status. start_up waits for the context
 * thread, creates the event loop, initialises the services, builds the call handler and runs the
 * loop, whose ready callback opens the windows and then runs the hook. A failure before the loop
 * returns at once; a later one goes through give_up, which records the status and ends the loop,
 * so that clean_up is still reached.
 */
#include "src/startup.h"

#include <cstring>
#include <exception>
#include <optional>
#include <ostream>
#include <pthread.h>

namespace pirm {
namespace {

struct ContextJob {
    const ContextBuilder* build;
    std::optional<AppContext> context;
    std::string failure;
};

void* run_context_job(void* data)
{
    auto* job = static_cast<ContextJob*>(data);
    // An exception that left a thread's start function would end the whole process, so its text
    // travels back in the job instead.
    try {
        job->context = (*job->build)();
    } catch (const std::exception& error) {
        job->failure = error.what();
    } catch (...) {
        job->failure = "unknown failure";
    }
    return nullptr;
}

} // namespace

Result<AppContext> build_on_context_thread(const ContextBuilder& build, std::ostream& err)
{
    // The job lives on this stack while the other thread writes to it; the join below must come
    // before any return once that thread runs.
    ContextJob job{&build, std::nullopt, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int status = pthread_attr_setstacksize(&attributes, kContextStackSize);
    pthread_t thread{};
    if (status == 0)
        status = pthread_create(&thread, &attributes, &run_context_job, &job);
    pthread_attr_destroy(&attributes);
    if (status != 0) {
        std::string report = std::string("unable to create thread with 8MiB stack: ") + std::strerror(status);
        err << report << '\n';
        return fail(report);
    }
    pthread_join(thread, nullptr);
    if (!job.context) {
        err << "thread 'context' failed: " << job.failure << '\n';
        err << "the application context failed while it was being built\n";
        return fail(job.failure);
    }
    return std::move(*job.context);
}

int start_up(Platform& platform, StartupPlan plan, const ContextBuilder& build, std::ostream& err)
{
    Result<AppContext> context = build_on_context_thread(build, err);
    if (!context)
        return kExitFailure;

    if (Result<> loop = platform.create_event_loop(*context); !loop) {
        err << "error while running pirm: " << loop.error().message << '\n';
        return kExitFailure;
    }
    AppHost host(platform, *context, platform.folders(), std::move(plan.events));
    for (const auto& service : plan.services) {
        Result<> ready = service->init(context->config.service_entry(service->name()), host);
        if (!ready) {
            err << "error while running pirm: failed to initialise service \"" << service->name()
                << "\": " << ready.error().message << '\n';
            return kExitFailure;
        }
    }
    CallHandler calls = plan.calls(*context, plan.services);

    int status = 0;
    // The failure is kept in `status` because a loop that was told to quit may return without an
    // error of its own.
    auto give_up = [&](const std::string& error) {
        err << "Failed to setup app: " << error << '\n';
        status = kExitFailure;
        platform.quit_event_loop();
    };
    Result<> ran = platform.run_event_loop([&] {
        for (const WindowConfig& window : context->config.windows) {
            if (!window.create_at_start)
                continue;
            // Returning here leaves the ready callback, so the remaining windows and the hook are
            // skipped.
            if (Result<> created = platform.create_window(*context, window, calls); !created)
                return give_up(created.error().message);
        }
        if (plan.hook) {
            if (Result<> hooked = plan.hook(host); !hooked)
                return give_up("error encountered during setup hook: " + hooked.error().message);
        }
    });
    if (!ran)
        give_up(ran.error().message);

    // After a failure the services are not told of the exit, but clean_up below still runs.
    if (status == 0) {
        for (const auto& service : plan.services)
            service->on_exit();
    }
    platform.clean_up();
    return status;
}

} // namespace pirm
