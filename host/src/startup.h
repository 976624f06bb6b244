#pragma once

#include "context/app_context.h"
#include "src/app_host.h"
#include "src/bridge_call.h"
#include "src/platform.h"
#include "src/service_list.h"

#include <functional>
#include <iosfwd>

namespace pirm {

inline constexpr int kExitFailure = 101;
inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

// Runs once on the main thread after the main window exists.
using StartupHook = std::function<Result<>(ServiceHost& host)>;

// Builds the command check and router once the context exists and the services are initialised.
using CallHandlerFactory = std::function<CallHandler(const AppContext& context, ServiceList& services)>;

// Everything the wiring decides: the services in list order, where events go, the hook, and
// how page calls are handled.
struct StartupPlan {
    ServiceList services;
    EventSink events;
    StartupHook hook;
    CallHandlerFactory calls;
};

using ContextBuilder = std::function<AppContext()>;

// Runs `build` on a thread of its own with an 8 MiB stack and waits for it. A thread that cannot
// start, or a build that fails, is reported on `err`.
Result<AppContext> build_on_context_thread(const ContextBuilder& build, std::ostream& err);

// The road from the process entry to the end of the event loop: builds the context, initialises
// the services in list order, opens the windows and runs the hook when the loop is ready, and
// tells every service of the exit. Answers the exit status: 0 after the last window closed,
// 101 after a failure, which is reported on `err`.
int start_up(Platform& platform, StartupPlan plan, const ContextBuilder& build, std::ostream& err);

} // namespace pirm
