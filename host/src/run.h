#pragma once

namespace pirm {

// Starts the program and runs it until its window closes; the process ends inside with the exit
// status 0, or 101 after a failure of start-up. With the single argument "--automation" the web
// view can be driven by WebDriver.
[[noreturn]] void run(int argc, char** argv);

} // namespace pirm
