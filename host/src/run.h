#pragma once

#include "context/google_settings.h"

namespace pirm {

// Starts the program and runs it until its window closes; the process ends inside with the exit
// status 0, or 101 after a failure of start-up. With the single argument "--automation" the web
// view can be driven by WebDriver. `google` are the Google settings of the executable's build, and
// `web_process_memory_limit_mb` the most memory (MiB) its page's web process may use.
[[noreturn]] void run(
    int argc, char** argv, const GoogleSettings& google, unsigned web_process_memory_limit_mb);

} // namespace pirm
