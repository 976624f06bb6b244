/*
 * Reads this process's own arguments, working folder and executable path from the system. The
 * three functions share no state and can be called in any order.
 */
#include "services/single_instance/process_launch.h"

#include "services/single_instance/utf8_lossy.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <unistd.h>

namespace pirm {

std::vector<std::string> launch_arguments()
{
    // The kernel keeps the arguments, each ended by a zero byte, without a size limit.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    // "a\0b\0" gives "a" and "b": after the last zero byte start equals the size and the loop
    // ends. Two zero bytes in a row give an empty argument, which is kept.
    while (start < raw.size()) {
        const auto end = raw.find('\0', start);
        arguments.push_back(raw.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return arguments;
}

std::string launch_working_directory()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer) || !is_valid_utf8(buffer))
        return {};
    return buffer;
}

Result<std::string> executable_path()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length < 0)
        return fail(std::string("cannot determine the executable's path: ") + std::strerror(errno));
    // readlink cuts a long path short without an error and adds no zero byte, so a full buffer may
    // hold only part of the path.
    if (static_cast<std::size_t>(length) == sizeof buffer)
        return fail("cannot determine the executable's path: too long");
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace pirm
