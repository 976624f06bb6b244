#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pirm {

// A two-level perfect hash over a fixed key set (hash and displace): the first hash picks a
// bucket, the bucket's seed picks a slot, and every key owns its slot alone. A lookup costs two
// hashes and one key comparison whatever the number of keys.
struct PerfectHashTable {
    std::vector<std::uint32_t> seeds; // one per bucket
    std::vector<std::int32_t> slots;  // index of the key in its list, or -1 for a free slot
};

std::uint64_t perfect_hash_mix(std::string_view key, std::uint32_t seed);

// Builds the table for distinct keys; the slot values are positions in `keys`.
PerfectHashTable build_perfect_hash(std::span<const std::string_view> keys);

// The only position `key` can have in the key list, or -1; the caller compares the key there.
inline std::int32_t perfect_hash_probe(
    std::span<const std::uint32_t> seeds, std::span<const std::int32_t> slots, std::string_view key)
{
    if (seeds.empty() || slots.empty())
        return -1;
    std::uint32_t seed = seeds[perfect_hash_mix(key, 0) % seeds.size()];
    return slots[perfect_hash_mix(key, seed) % slots.size()];
}

} // namespace pirm
