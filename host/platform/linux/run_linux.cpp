#include "src/run.h"

#include "platform/linux/gtk_platform.h"
#include "src/startup.h"
#include "src/wiring.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace pirm {

void run(int argc, char** argv, const GoogleSettings& google, unsigned web_process_memory_limit_mb)
{
    // WebDriver's launcher may ask through the environment instead, so that a driven program can
    // be started with the arguments of a user's launch (a deep link, say).
    const char* automation_env = std::getenv("PIRM_AUTOMATION");
    const bool automation = (argc == 2 && std::string_view(argv[1]) == "--automation")
        || (automation_env && std::string_view(automation_env) == "1");
    int status = 0;
    {
        GtkPlatform platform(automation, web_process_memory_limit_mb);
        StartupPlan plan = wire(platform, google);
        status = start_up(platform, std::move(plan), &build_app_context, std::cerr);
    }
    // WebKit's threads may still be running: leave without running static destructors under them.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace pirm
