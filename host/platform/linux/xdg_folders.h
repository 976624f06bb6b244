#pragma once

#include "services/folders.h"

namespace pirm {

// The user's folders as GLib reads them from the XDG variables and user-dirs.dirs.
Folders xdg_folders();

} // namespace pirm
