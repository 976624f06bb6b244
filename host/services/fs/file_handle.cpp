#include "services/fs/file_handle.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace pirm {
namespace {

tl::unexpected<Error> failure(std::string_view what, const std::string& path, int error)
{
    return fail("failed to " + std::string(what) + " " + path + ": " + std::strerror(error));
}

} // namespace

Result<FileHandle> FileHandle::open(const std::filesystem::path& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return failure("open", path.string(), errno);
    return FileHandle(fd, path.string());
}

FileHandle::FileHandle(int fd, std::string path)
    : fd_(fd)
    , path_(std::move(path))
{
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , path_(std::move(other.path_))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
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

Result<> FileHandle::write_all(std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0)
        return fail("the file " + path_ + " is closed");
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failure("write to", path_, errno);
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

Result<std::vector<std::uint8_t>> FileHandle::read_all()
{
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    for (;;) {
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
        if (auto written = write_all(std::span(buffer).first(*count)); !written)
            return written;
    }
}

void FileHandle::close()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

} // namespace pirm
