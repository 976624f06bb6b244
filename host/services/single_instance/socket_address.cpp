/*
 * Turns a socket file's path into an address that goes through an open descriptor of its folder.
 * The path is split, the folder opened, and the short /proc path built from the descriptor's
 * number.
 */
#include "services/single_instance/socket_address.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>

namespace pirm {

SocketAddress::SocketAddress(UniqueFd folder, std::string name, const sockaddr_un& address)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_address(address)
{
}

Result<SocketAddress> SocketAddress::of(const std::string& path)
{
    const std::filesystem::path file(path);
    // A path that ends in a slash has an empty file name and is refused below.
    std::string name = file.filename();
    const std::string folder_path = file.has_parent_path() ? file.parent_path().string() : ".";
    if (name.empty())
        return fail("no socket file named in " + path);
    UniqueFd folder(::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return fail("cannot open the folder " + folder_path + ": " + std::strerror(errno));
    const std::string reached = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal is already too long, since the closing zero byte must fit too.
    if (reached.size() >= sizeof address.sun_path)
        return fail("the socket's name is too long: " + name);
    std::memcpy(address.sun_path, reached.c_str(), reached.size() + 1);
    // Moving the descriptor keeps its number, so the path just written stays right.
    return SocketAddress(std::move(folder), std::move(name), address);
}

} // namespace pirm
