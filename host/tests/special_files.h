#pragma once

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pirm::testing {

// Makes in `folder` an entry of every kind that is no regular file to open: "pipe.txt" (a named
// pipe), "socket.txt" (a socket), and "zero.txt" and "stdin.txt" (links to devices).
inline void make_special_files(const std::filesystem::path& folder)
{
    if (::mkfifo((folder / "pipe.txt").c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a named pipe");
    const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (folder / "socket.txt").string();
    if (socket_fd < 0 || socket_path.size() >= sizeof address.sun_path)
        throw std::runtime_error("cannot make a socket");
    std::strcpy(address.sun_path, socket_path.c_str());
    const int bound = ::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(socket_fd);
    if (bound != 0)
        throw std::runtime_error("cannot make a socket");
    std::filesystem::create_symlink("/dev/zero", folder / "zero.txt");
    std::filesystem::create_symlink("/dev/stdin", folder / "stdin.txt");
}

// Runs `call` on another thread and answers what it answers. A call that waits on the named pipe
// at `entry` would hold the main thread until some other process opened the pipe's other end:
// should it wait, the other end is opened here, so that the call ends and the test fails on its
// answer instead of hanging. For any other entry this changes nothing.
template <typename Call>
auto answer_without_waiting(const std::filesystem::path& entry, Call call)
{
    std::signal(SIGPIPE, SIG_IGN); // a write into a pipe whose reader left fails instead of ending the test
    auto answer = std::async(std::launch::async, std::move(call));
    while (answer.wait_for(std::chrono::seconds(1)) != std::future_status::ready)
        ::close(::open(entry.c_str(), O_RDWR | O_NONBLOCK));
    return answer.get();
}

} // namespace pirm::testing
