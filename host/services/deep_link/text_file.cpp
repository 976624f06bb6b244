/*
 * Reads whole files and replaces them through a temporary file, turning errno into error messages.
 * A write makes the folders, resolves a link, fills a temporary file beside the target and renames
 * it into place last, so the target's name leads to the old content or the new, not to half of it.
 * The first failure is the one returned, and the temporary file is then removed.
 */
#include "services/deep_link/text_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pirm {

namespace {

// Call this straight after the failed call, before another one can change errno.
tl::unexpected<Error> system_error(const std::string& what, const std::string& path)
{
    return fail(what + " " + path + ": " + std::strerror(errno));
}

Result<> make_folders(const std::string& dir)
{
    // Starting at 1 skips the root: "/a/b" makes "/a", then "/a/b". Parents that exist already are
    // accepted through EEXIST.
    for (std::size_t slash = 1; slash <= dir.size(); ++slash) {
        if (slash != dir.size() && dir[slash] != '/')
            continue;
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return system_error("cannot create folder", part);
    }
    return {};
}

Result<> write_all(int fd, const std::string& content, const std::string& path)
{
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return system_error("cannot write", path);
        // A write may take fewer bytes than asked, so the loop continues from where it stopped.
        done += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace

Result<std::string> read_text_file(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a missing file counts as empty; other failures must not look like an empty file to a
    // caller that rewrites it.
    if (fd < 0)
        return errno == ENOENT ? Result<std::string>("") : system_error("cannot open", path);
    std::string content;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The message is built before close, which may change errno.
            auto error = system_error("cannot read", path);
            ::close(fd);
            return error;
        }
        if (n == 0)
            break;
        content.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

Result<> write_text_file(const std::string& dir, const std::string& name, const std::string& content)
{
    if (auto made = make_folders(dir); !made)
        return made;
    std::string path = dir + "/" + name;
    // A file kept as a link elsewhere (as dotfile managers do) is replaced where it lives.
    struct stat status {};
    // lstat looks at the link itself. Without this step the rename would replace the link with a
    // plain file. A link whose target is missing fails in realpath.
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char* target = ::realpath(path.c_str(), nullptr);
        if (!target)
            return system_error("cannot follow the link", path);
        path = target;
        std::free(target);
    }
    // The temporary file shares the target's folder because rename cannot cross file systems.
    // mkostemp fills in the X characters, so the string then holds the real name.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return system_error("cannot create", temporary);
    auto written = write_all(fd, content, temporary);
    // mkostemp creates the file for its owner alone; this lets others read it.
    if (written && ::fchmod(fd, 0644) != 0)
        written = system_error("cannot set the mode of", temporary);
    // The descriptor is closed on every path, but an earlier error is kept over one from close.
    if (::close(fd) != 0 && written)
        written = system_error("cannot write", temporary);
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0)
        written = system_error("cannot replace", path);
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}

} // namespace pirm
