/*
 * Queues a function as a GLib source that runs once; the heap copy is freed by the source's
 * destroy notification, not by the run itself.
 */
#include "platform/linux/main_thread.h"

#include <glib.h>

namespace pirm {
namespace {

gboolean run_once(gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void free_function(gpointer data)
{
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

void run_on_main_thread(std::function<void()> fn, int priority)
{
    g_idle_add_full(priority, &run_once, new std::function<void()>(std::move(fn)), &free_function);
}

} // namespace pirm
