#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pirm {

// One file of the front end: its key ("/index.html", "/assets/...") and its body compressed
// as one Brotli stream. Identical files may share one body.
struct BundleFile {
    std::string_view key;
    std::string_view body;
};

// The compressed front end, as built into the program. Read-only, so it needs no lock.
class Bundle {
public:
    Bundle(std::span<const BundleFile> files, std::span<const std::uint32_t> seeds,
        std::span<const std::int32_t> slots)
        : files_(files)
        , seeds_(seeds)
        , slots_(slots)
    {
    }

    // The stored file of the key, found in constant time, or null.
    const BundleFile* find(std::string_view key) const;

    // The file's bytes, decompressed afresh at every call; nothing when the key is absent or
    // its body does not decompress.
    std::optional<std::string> load(std::string_view key) const;

    std::span<const BundleFile> files() const { return files_; }

private:
    std::span<const BundleFile> files_;
    std::span<const std::uint32_t> seeds_;
    std::span<const std::int32_t> slots_;
};

// Decodes one Brotli stream; nothing when it is damaged or cut short.
std::optional<std::string> brotli_decompress(std::string_view stored);

} // namespace pirm
