#pragma once

#include <functional>

namespace pirm {

// Runs fn on the main thread from the GTK main loop, at a GLib source priority (0 is the
// default); callable from any thread.
void run_on_main_thread(std::function<void()> fn, int priority = 0);

} // namespace pirm
