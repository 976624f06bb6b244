#pragma once

#include "services/folders.h"
#include "src/error.h"

#include <cstdint>
#include <filesystem>

namespace pirm {

// The numbers by which a page names a base folder ("baseDir"), as the shell counts them.
// Only the folders this host knows have a number here; the scope decides what may be touched.
enum class BaseDirectory : std::int64_t {
    config = 3,
    data = 4,
    local_data = 5,
    download = 7,
    home = 21,
    runtime = 22,
};

// The folder behind a base-folder number.
Result<std::filesystem::path> base_folder(std::int64_t number, const Folders& folders);

} // namespace pirm
