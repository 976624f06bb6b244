#pragma once

#include "services/fs/file_handle.h"
#include "services/resources/resource_table.h"

#include <optional>
#include <string>
#include <vector>

namespace pirm {

// A file the page holds open by its resource id, until "plugin:resources|close".
class OpenFile : public Resource {
public:
    explicit OpenFile(FileHandle file)
        : file_(std::move(file))
    {
    }

    FileHandle& file() { return file_; }
    void close() override { file_.close(); }

private:
    FileHandle file_;
};

// A text file read one line at a time ("read_text_file_lines"), without holding it whole.
class LineReader : public Resource {
public:
    explicit LineReader(FileHandle file)
        : file_(std::move(file))
    {
    }

    // The next line without its line break ("\n" or "\r\n"); nothing after the last one.
    Result<std::optional<std::string>> next();
    void close() override { file_.close(); }

private:
    Result<bool> fill();

    FileHandle file_;
    std::string buffer_;
    std::size_t start_ = 0; // where the unread part of buffer_ begins
    bool at_end_ = false;
};

} // namespace pirm
