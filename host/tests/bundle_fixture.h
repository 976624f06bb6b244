/*
 * Builds a real bundle from files given in the test: it copies keys and bodies, compresses the
 * bodies with Brotli, and computes the perfect-hash table over the keys. bundle() then joins the
 * stored entries with that table, so the fixture must outlive the bundles it hands out.
 */
#pragma once

#include "context/bundle.h"
#include "context/perfect_hash.h"

#include <brotli/encode.h>
#include <deque>
#include <string>
#include <vector>

// A small bundle made in the test, compressed the way the build compresses the front end.
class BundleFixture {
public:
    struct File {
        std::string key;
        std::string bytes;
        bool damaged = false; // stored body that is not a Brotli stream
    };

    explicit BundleFixture(const std::vector<File>& files)
    {
        for (const File& file : files) {
            keys_.push_back(file.key);
            bodies_.push_back(file.damaged ? std::string("\x1b\xff\xff not brotli") : compress(file.bytes));
        }
        // Runs after the copies are complete, since the entries refer to the stored strings and
        // not to the caller's list.
        for (std::size_t i = 0; i < files.size(); ++i)
            entries_.push_back({keys_[i], bodies_[i]});
        std::vector<std::string_view> keys(keys_.begin(), keys_.end());
        table_ = pirm::build_perfect_hash(keys);
    }

    pirm::Bundle bundle() const { return pirm::Bundle(entries_, table_.seeds, table_.slots); }

    static std::string compress(const std::string& bytes)
    {
        std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
        // Goes in as the room available and comes back as the number of bytes written, to which
        // the buffer is then cut.
        std::size_t size = out.size();
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
            reinterpret_cast<const uint8_t*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
        out.resize(size);
        return out;
    }

private:
    std::deque<std::string> keys_;
    std::deque<std::string> bodies_;
    std::vector<pirm::BundleFile> entries_;
    pirm::PerfectHashTable table_;
};
