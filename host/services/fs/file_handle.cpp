/*
 * Opens regular files and does blocking reads and writes on them through a descriptor that one
 * FileHandle owns. open checks the path's links and the kind of file before it hands out a handle;
 * from then on the methods work on the descriptor, and the path serves only for error texts. A
 * closed or moved-from handle has fd_ at -1, which the methods that use the descriptor turn into
 * an error.
 */
#include "services/fs/file_handle.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace pirm {
namespace {

// The error number is passed in, so a later system call cannot replace it before the text is
// built.
tl::unexpected<Error> failure(std::string_view what, const std::string& path, int error)
{
    return fail("failed to " + std::string(what) + " " + path + ": " + std::strerror(error));
}

// Callers have ruled out regular files before asking, so those have no name here.
std::string_view kind_of(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISDIR(mode))
        return "a folder";
    return "an unknown kind of file";
}

tl::unexpected<Error> not_regular(const std::string& path, mode_t mode)
{
    return fail("cannot open " + path + ": it is " + std::string(kind_of(mode)) + ", not a regular file");
}

// The file service opens only real locations, with every link already followed and checked, so
// no segment of the path may be a link now: one that became a link since would lead elsewhere.
int open_without_links(const char* path, int flags)
{
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    // openat2 refuses a mode other than 0 when the flags do not create a file, unlike open, which
    // ignores it.
    how.mode = (flags & O_CREAT) != 0 ? 0644 : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
    // In the fallback, O_NOFOLLOW from FileHandle::open is what guards the last segment.
    if (fd < 0 && errno == ENOSYS) // kernels before 5.6: only the last segment is guarded
        return ::open(path, flags, 0644);
    return static_cast<int>(fd);
}

} // namespace

// Opened without blocking, so that a named pipe answers at once (or refuses a writer with ENXIO
// while nobody reads it), then looked at through the descriptor; a regular file gets back the
// blocking mode its reads and writes expect.
Result<FileHandle> FileHandle::open(const std::filesystem::path& path, int flags)
{
    const int fd = open_without_links(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // Saved first because the lstat below may overwrite errno. That lstat only picks a clearer
    // message: a link is left out there, so it is reported with the error of the open itself.
    if (fd < 0) {
        // A pipe nobody reads (ENXIO), a socket (ENXIO) or a folder (EISDIR) is named as such.
        const int error = errno;
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
            return not_regular(path.string(), status.st_mode);
        return failure("open", path.string(), error);
    }
    // From here on the handle owns the descriptor, so each early return below closes it.
    FileHandle file(fd, path.string());
    auto status = file.status();
    if (!status)
        return tl::unexpected(status.error());
    // Asks the descriptor rather than the path, which may name another file by now.
    if (!S_ISREG(status->st_mode))
        return not_regular(file.path_, status->st_mode);
    // Reads the flags first so that only O_NONBLOCK is cleared and others, such as O_APPEND, stay
    // set.
    const int open_flags = ::fcntl(fd, F_GETFL);
    if (open_flags < 0 || ::fcntl(fd, F_SETFL, open_flags & ~O_NONBLOCK) != 0)
        return failure("open", file.path_, errno);
    return file;
}

FileHandle::FileHandle(int fd, std::string path)
    : fd_(fd)
    , path_(std::move(path))
{
}

// Leaves -1 behind, so the moved-from handle's destructor does not close the descriptor a second
// time.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , path_(std::move(other.path_))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this check, assigning a handle to itself would close its own file.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

FileHandle::~FileHandle()
{
    close();
}

// Starts at the file's current position. On failure, the bytes written before it stay in the file.
Result<> FileHandle::write_all(std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0)
        return fail("the file " + path_ + " is closed");
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failure("write to", path_, errno);
        // The kernel may take fewer bytes than offered; the loop goes on with the rest.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Result<std::size_t> FileHandle::read_some(std::span<std::uint8_t> buffer)
{
    if (fd_ < 0)
        return fail("the file " + path_ + " is closed");
    for (;;) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            return failure("read", path_, errno);
    }
}

// Reads from the current position until a read returns 0 instead of relying on the file's size, so
// a file that grows meanwhile is still read to its end.
Result<std::vector<std::uint8_t>> FileHandle::read_all()
{
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    for (;;) {
        // Makes room for 64 KiB after the bytes already read; the resize after the loop cuts off
        // the unused part.
        bytes.resize(size + 64 * 1024);
        auto count = read_some(std::span(bytes).subspan(size));
        if (!count)
            return tl::unexpected(count.error());
        if (*count == 0)
            break;
        size += *count;
    }
    bytes.resize(size);
    return bytes;
}

// Does not move the file position. A length beyond the end extends the file with zero bytes.
Result<> FileHandle::truncate(std::uint64_t length)
{
    if (fd_ < 0)
        return fail("the file " + path_ + " is closed");
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0)
        return failure("truncate", path_, errno);
    return {};
}

Result<struct stat> FileHandle::status() const
{
    if (fd_ < 0)
        return fail("the file " + path_ + " is closed");
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        return failure("look at", path_, errno);
    return status;
}

// Changes the open file itself, even if its path has been renamed or replaced since.
Result<> FileHandle::set_mode(mode_t mode)
{
    if (fd_ < 0)
        return fail("the file " + path_ + " is closed");
    if (::fchmod(fd_, mode) != 0)
        return failure("set the mode of", path_, errno);
    return {};
}

Result<> FileHandle::copy_from(FileHandle& source)
{
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        auto count = source.read_some(buffer);
        if (!count)
            return tl::unexpected(count.error());
        if (*count == 0)
            return {};
        // Only the first *count bytes are fresh; the rest of the buffer may hold data from an
        // earlier round.
        if (auto written = write_all(std::span(buffer).first(*count)); !written)
            return written;
    }
}

void FileHandle::close()
{
    // Sets fd_ to -1 along with closing, so a second call does nothing. Closing the old number
    // again could hit another file that has since received it.
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

} // namespace pirm
