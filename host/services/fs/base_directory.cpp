/*
 * Maps a page's base-folder number to one of the host's folders, failing for unknown numbers and
 * for folders without a value.
 */
#include "services/fs/base_directory.h"

#include <string>

namespace pirm {

Result<std::filesystem::path> base_folder(std::int64_t number, const Folders& folders)
{
    const std::string* folder = nullptr;
    // The enum's fixed underlying type makes this cast valid for every number; one without a case
    // leaves folder null.
    switch (static_cast<BaseDirectory>(number)) {
    case BaseDirectory::config:
        folder = &folders.config_home;
        break;
    case BaseDirectory::data:
    case BaseDirectory::local_data:
        folder = &folders.data_home;
        break;
    case BaseDirectory::download:
        folder = &folders.downloads;
        break;
    case BaseDirectory::home:
        folder = &folders.home;
        break;
    case BaseDirectory::runtime:
        folder = &folders.runtime_dir;
        break;
    }
    if (folder == nullptr)
        return fail("unknown base directory: " + std::to_string(number));
    // Joining a relative path to an empty folder would leave it relative to the working directory.
    if (folder->empty())
        return fail("the base directory " + std::to_string(number) + " is not known on this system");
    return std::filesystem::path(*folder);
}

} // namespace pirm
