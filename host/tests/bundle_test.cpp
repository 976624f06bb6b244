/*
 * Tests the two parts a bundle lookup rests on: the perfect hash that leads from a key to its
 * file, and the Brotli step that restores the stored body.
 */
#include "bundle_fixture.h"
#include "context/bundle.h"
#include "context/perfect_hash.h"

#include <gtest/gtest.h>

namespace {

TEST(PerfectHash, EveryKeyFindsItsOwnSlotAndOthersMiss)
{
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i)
        names.push_back("/assets/chunk-" + std::to_string(i * 7919) + ".js");
    std::vector<std::string_view> keys(names.begin(), names.end());
    pirm::PerfectHashTable table = pirm::build_perfect_hash(keys);
    // The probe must return the key's position in the input list, since that position also selects
    // the file.
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(pirm::perfect_hash_probe(table.seeds, table.slots, keys[i]), static_cast<int>(i));

    std::vector<pirm::BundleFile> files;
    for (std::string_view key : keys)
        files.push_back({key, {}});
    pirm::Bundle bundle(files, table.seeds, table.slots);
    // The numbers are multiples of 7919, so chunk-1 does not exist; chunk-0 does, but in lower
    // case.
    for (const char* absent : {"", "/", "/assets/chunk-1.js", "/ASSETS/chunk-0.js"})
        EXPECT_EQ(bundle.find(absent), nullptr) << absent;
}

TEST(PerfectHash, RepeatedKeysAreRefused)
{
    std::vector<std::string_view> keys{"/a", "/b", "/a"};
    EXPECT_THROW(pirm::build_perfect_hash(keys), std::runtime_error);
}

TEST(Brotli, OnlyOneWholeStreamDecompresses)
{
    // Long runs with a changing letter at every seventh place, so the text shrinks without being
    // uniform.
    std::string text(100000, 'x');
    for (std::size_t i = 0; i < text.size(); i += 7)
        text[i] = static_cast<char>('a' + i % 26);
    std::string stored = BundleFixture::compress(text);
    ASSERT_LT(stored.size(), text.size());

    EXPECT_EQ(pirm::brotli_decompress(stored), text);
    // An empty file is a valid result and differs from nullopt, which marks failure.
    EXPECT_EQ(pirm::brotli_decompress(BundleFixture::compress("")), "");
    // Half a stream and a whole one with bytes after it are both refused.
    EXPECT_EQ(pirm::brotli_decompress(stored.substr(0, stored.size() / 2)), std::nullopt);
    EXPECT_EQ(pirm::brotli_decompress(stored + "trailing"), std::nullopt);
    EXPECT_EQ(pirm::brotli_decompress("definitely not brotli"), std::nullopt);
}

} // namespace
