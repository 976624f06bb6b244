#include "context/perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace pirm {

std::uint64_t perfect_hash_mix(std::string_view key, std::uint32_t seed)
{
    // FNV-1a over the seed and the key, then a 64-bit finaliser so that nearby seeds spread apart.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ (std::uint64_t{seed} * 0x9e3779b97f4a7c15ULL);
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

namespace {

// Distinct keys find a seed within a few hundred tries; a repeated key never does.
constexpr std::uint32_t kMaxSeed = 1u << 20;

} // namespace

PerfectHashTable build_perfect_hash(std::span<const std::string_view> keys)
{
    const std::size_t count = keys.size();
    PerfectHashTable table;
    table.seeds.assign(std::max<std::size_t>(1, (count + 1) / 2), 0);
    table.slots.assign(std::max<std::size_t>(1, count + count / 4), -1);

    std::vector<std::vector<std::int32_t>> buckets(table.seeds.size());
    for (std::size_t i = 0; i < count; ++i)
        buckets[perfect_hash_mix(keys[i], 0) % buckets.size()].push_back(static_cast<std::int32_t>(i));

    // The fullest buckets are placed first, while most slots are still free.
    std::vector<std::size_t> order(buckets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    std::vector<std::size_t> placed;
    for (std::size_t bucket : order) {
        if (buckets[bucket].empty())
            break;
        bool done = false;
        for (std::uint32_t seed = 1; seed <= kMaxSeed && !done; ++seed) {
            placed.clear();
            done = true;
            for (std::int32_t key : buckets[bucket]) {
                std::size_t slot = perfect_hash_mix(keys[key], seed) % table.slots.size();
                if (table.slots[slot] != -1
                    || std::find(placed.begin(), placed.end(), slot) != placed.end()) {
                    done = false;
                    break;
                }
                placed.push_back(slot);
            }
            if (done) {
                table.seeds[bucket] = seed;
                for (std::size_t k = 0; k < placed.size(); ++k)
                    table.slots[placed[k]] = buckets[bucket][k];
            }
        }
        if (!done)
            throw std::runtime_error("no perfect hash found; are the keys distinct?");
    }
    return table;
}

} // namespace pirm
