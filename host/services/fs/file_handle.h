#pragma once

#include "src/error.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pirm {

// An open regular file that closes itself. Every open refuses to follow a symbolic link in any
// segment: the file service opens paths it has just resolved and checked, and a link that
// appears there in between must not lead elsewhere. Every open also refuses anything but a
// regular file, without waiting: a named pipe would hold the caller until another process
// opened its other end, and a device or a socket is no file to read or write.
class FileHandle {
public:
    // flags: the open(2) access and creation flags.
    static Result<FileHandle> open(const std::filesystem::path& path, int flags);

    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    // Writes every byte, or fails; short writes are continued.
    Result<> write_all(std::span<const std::uint8_t> bytes);
    // Up to buffer.size() bytes; 0 at the end of the file.
    Result<std::size_t> read_some(std::span<std::uint8_t> buffer);
    Result<std::vector<std::uint8_t>> read_all();
    Result<> truncate(std::uint64_t length);
    Result<struct stat> status() const;
    Result<> set_mode(mode_t mode);
    // Writes every byte left in `source` to this file, from where each stands.
    Result<> copy_from(FileHandle& source);
    void close();

private:
    FileHandle(int fd, std::string path);

    int fd_ = -1;
    std::string path_; // for error texts
};

} // namespace pirm
