#include "platform/linux/xdg_folders.h"

#include <glib.h>

namespace pirm {

Folders xdg_folders()
{
    Folders folders;
    folders.home = g_get_home_dir();
    folders.data_home = g_get_user_data_dir();
    folders.config_home = g_get_user_config_dir();
    // GLib falls back to the user's cache folder when XDG_RUNTIME_DIR is not set.
    folders.runtime_dir = g_get_user_runtime_dir();
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    folders.downloads = downloads ? downloads : folders.home + "/Downloads";
    return folders;
}

} // namespace pirm
