/*
 * Looks up files of the embedded front end and decompresses them. load finds the file through a
 * perfect hash and hands its body to brotli_decompress, which streams it through two fixed buffers
 * into a growing string. An absent key and a damaged body both come back as nothing, so a caller
 * of load cannot tell them apart.
 */
#include "context/bundle.h"

#include "context/perfect_hash.h"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <cstring>
#include <memory>

namespace pirm {

const BundleFile* Bundle::find(std::string_view key) const
{
    std::int32_t index = perfect_hash_probe(seeds_, slots_, key);
    // A perfect hash can give a slot for a key it was not built from, so the stored key is
    // compared as well; the range checks must come before that access.
    if (index < 0 || static_cast<std::size_t>(index) >= files_.size() || files_[index].key != key)
        return nullptr;
    return &files_[index];
}

std::optional<std::string> Bundle::load(std::string_view key) const
{
    const BundleFile* file = find(key);
    if (!file)
        return std::nullopt;
    return brotli_decompress(file->body);
}

std::optional<std::string> brotli_decompress(std::string_view stored)
{
    // Both sides go through 4096-byte buffers; the result starts at the stored length and grows.
    constexpr std::size_t kBufferSize = 4096;
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder)
        return std::nullopt;

    std::string out;
    out.reserve(stored.size());
    std::array<std::uint8_t, kBufferSize> input{};
    std::array<std::uint8_t, kBufferSize> output{};
    std::size_t consumed = 0;
    std::size_t available_in = 0;
    const std::uint8_t* next_in = input.data();

    for (;;) {
        // Refilled only once the decoder has used up the buffer, because next_in still points into
        // it. A body of 5000 bytes goes in as 4096 and then 904.
        if (available_in == 0 && consumed < stored.size()) {
            available_in = std::min(kBufferSize, stored.size() - consumed);
            std::memcpy(input.data(), stored.data() + consumed, available_in);
            consumed += available_in;
            next_in = input.data();
        }
        std::size_t available_out = output.size();
        std::uint8_t* next_out = output.data();
        BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // What is no longer free was written by this call. It is appended before the result is
        // looked at, since the final call can deliver bytes too.
        out.append(reinterpret_cast<const char*>(output.data()), output.size() - available_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // Bytes after the end of the stream mean the body is not one stream.
            if (available_in != 0 || consumed != stored.size())
                return std::nullopt;
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            // The decoder wants more but nothing is left: the stream is cut short, or the body was
            // empty.
            if (consumed == stored.size())
                return std::nullopt;
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

} // namespace pirm
