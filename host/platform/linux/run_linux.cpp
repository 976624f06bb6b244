#include "src/run.h"

#include "platform/linux/gtk_platform.h"
#include "src/startup.h"
#include "src/wiring.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace pirm {

void run(int argc, char** argv)
{
    const bool automation = argc == 2 && std::string_view(argv[1]) == "--automation";
    int status = 0;
    {
        GtkPlatform platform(automation);
        StartupPlan plan = wire(platform);
        status = start_up(platform, std::move(plan), &build_app_context, std::cerr);
    }
    // WebKit's threads may still be running: leave without running static destructors under them.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace pirm
