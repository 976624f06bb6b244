/*
 * Compares the front end carried inside the program with the build folder on disk, then checks the
 * script hashes and the window icon. The walk over the folder looks up each file in the bundle and
 * collects keys and a script count; the totals compared afterwards reveal bundle entries that have
 * no file on disk.
 */
#include "context/app_context.h"
#include "context/embedded.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <set>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, which the byte comparison relies on.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sha256_source(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    // 32 digest bytes make 44 base64 characters, and EVP_EncodeBlock adds a terminating zero, so
    // 64 bytes are enough.
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, sizeof digest);
    return "'sha256-" + std::string(reinterpret_cast<char*>(encoded)) + "'";
}

// The program carries exactly the front end's build output, each file byte for byte.
TEST(EmbeddedBundle, ServesEveryFileOfTheFrontEndBuild)
{
    const pirm::Bundle& bundle = pirm::embedded_bundle();
    const fs::path dist = PIRM_FRONTEND_DIST;
    std::set<std::string> keys;
    std::map<std::string, const char*> body_of_content; // identical files share one stored body
    std::size_t scripts = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file())
            continue;
        // Keys are rooted and use forward slashes on each platform: index.html directly in the
        // folder becomes "/index.html".
        std::string key = "/";
        key += fs::relative(entry.path(), dist).generic_string();
        keys.insert(key);
        SCOPED_TRACE(key);
        std::optional<std::string> served = bundle.load(key);
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(*served, read_file(entry.path()));
        const char* body = bundle.find(key)->body.data();
        // emplace keeps the first address stored for a content, so a second file with the same
        // bytes must point to that same body.
        EXPECT_EQ(body_of_content.emplace(*served, body).first->second, body);
        scripts += key.ends_with(".js") ? 1 : 0;
    }
    EXPECT_EQ(bundle.files().size(), keys.size());
    EXPECT_TRUE(keys.contains("/index.html"));
    EXPECT_TRUE(keys.contains("/icon.png"));

    auto hashes = pirm::embedded_script_hashes();
    EXPECT_EQ(hashes.size(), scripts);
    for (const pirm::ScriptHash& hash : hashes) {
        // The opening quote and "sha256-" take 8 characters, the base64 text 44 and the closing
        // quote 1.
        EXPECT_EQ(hash.source.size(), 53u);
        EXPECT_EQ(hash.source, sha256_source(*bundle.load(hash.key))) << hash.key;
    }
}

TEST(EmbeddedBundle, WindowIconIsTheLogoAt32Pixels)
{
    pirm::AppContext context = pirm::build_app_context();
    const pirm::WindowIcon& icon = context.default_window_icon;
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Pixels are stored row by row with four bytes each, alpha last: (16, 16) is at (16 * 32 + 16)
    // * 4 + 3 = 2115. The size checks above keep the index in range.
    auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
    // The logo is a rounded tile: transparent in its corners, opaque in its middle.
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(16, 16), 255);
}

} // namespace
