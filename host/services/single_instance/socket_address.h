#pragma once

#include "services/single_instance/unique_fd.h"
#include "src/error.h"

#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace pirm {

// The address of a Unix-domain socket file. An address holds a path of at most 107 bytes, and a
// runtime folder inside a long home folder is longer, so the address reaches the file through an
// open descriptor of its folder ("/proc/self/fd/N/name"), which fits whatever the folder's path.
// The file itself is where its path says, under its folder's permissions. The alternatives fall
// short: chdir changes the folder of every thread, and a name in the abstract namespace has no
// permissions at all, so any user could take it first.
class SocketAddress {
public:
    // Opens the folder of the socket file at `path`; the address is valid while this lives.
    static Result<SocketAddress> of(const std::string& path);

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const { return sizeof m_address; }
    // The open folder and the file's name in it, for the calls made relative to the folder.
    int folder() const { return m_folder.get(); }
    const char* name() const { return m_name.c_str(); }

private:
    SocketAddress(UniqueFd folder, std::string name, const sockaddr_un& address);

    UniqueFd m_folder;
    std::string m_name;
    sockaddr_un m_address;
};

} // namespace pirm
