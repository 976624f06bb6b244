// Build-time generator of the embedded front end (run by CMake, never shipped):
//   pirm_bundle_gen bundle <front-end build folder> <out.cpp>
//     compresses every file of the folder as one Brotli stream (identical files once), lays out
//     the perfect hash of the keys, records the scripts' SHA-256 source expressions and reduces
//     the logo "/icon.png" to the 32 by 32 window icon;
//   pirm_bundle_gen text <function name> <file> <out.cpp>
//     embeds one text file (a page script) as a function answering its text.
// The output is rewritten only when its inputs changed, so a rebuild compiles nothing new.
#include "context/perfect_hash.h"

#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Part of every fingerprint. Change it whenever the generated code changes its shape, or existing
// outputs with unchanged inputs count as up to date and are kept.
constexpr std::string_view kFormat = "pirm-bundle-3";
// Gives 32 * 32 * 4 = 4096 bytes of pixels, which must agree with kWindowIconBytes, the size of
// the generated array.
constexpr int kIconSize = 32;

// Binary mode keeps the bytes as they are, since they are hashed and embedded. An empty file gives
// an empty string; one that cannot be opened throws.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::array<unsigned char, SHA256_DIGEST_LENGTH> sha256(std::string_view data)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
    return digest;
}

std::string hex(std::span<const unsigned char> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High half first, so the byte 0xAF becomes "af".
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string base64(std::span<const unsigned char> bytes)
{
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // appends. A 32-byte digest needs 4 * 11 + 1 = 45; the call returns 44, and the resize below
    // drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(length);
    return out;
}

std::string brotli(const std::string& data)
{
    std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
    // Goes in as the room available and comes back as the number of bytes written, to which the
    // buffer is then cut.
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, data.size(),
            reinterpret_cast<const uint8_t*>(data.data()), &size, reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("Brotli compression failed");
    out.resize(size);
    return out;
}

// A C++ string literal of any bytes, in lines of about 100 characters.
std::string literal(std::string_view bytes)
{
    std::string out = "\"";
    std::size_t line = 0;
    for (unsigned char c : bytes) {
        // Closes the literal and opens another on the next line; the compiler joins adjacent
        // literals. The check comes before a character is added, so a line can reach 103
        // characters when an escape follows the 99th.
        if (line >= 100) {
            out += "\"\n    \"";
            line = 0;
        }
        // Question marks are escaped too, so that no pair of them can form a trigraph.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
            line += 1;
        } else {
            char escape[5];
            // Always three octal digits, because an octal escape ends after three. Byte 1 followed
            // by "2" becomes \0012 and reads back correctly, whereas a hexadecimal escape would
            // swallow the digit. The buffer holds the backslash, three digits and the NUL.
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
            line += 4;
        }
    }
    return out + "\"";
}

// The logo at 32 by 32 pixels as straight RGBA.
std::string window_icon(const fs::path& logo)
{
    GError* error = nullptr;
    GdkPixbuf* image = gdk_pixbuf_new_from_file(logo.c_str(), &error);
    if (!image) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("cannot read the logo " + logo.string() + ": " + message);
    }
    // Makes every logo four bytes per pixel, which the row copy below relies on. FALSE means that
    // no colour is turned transparent.
    GdkPixbuf* with_alpha = gdk_pixbuf_add_alpha(image, FALSE, 0, 0, 0);
    GdkPixbuf* small = gdk_pixbuf_scale_simple(with_alpha, kIconSize, kIconSize, GDK_INTERP_HYPER);
    // Both larger images are released before the result is checked, so the throw below does not
    // leak them.
    g_object_unref(with_alpha);
    g_object_unref(image);
    if (!small)
        throw std::runtime_error("cannot reduce the logo");
    std::string rgba;
    const guchar* pixels = gdk_pixbuf_read_pixels(small);
    // Rows may be padded, so each one is found through the stride and just its 32 * 4 = 128 pixel
    // bytes are copied.
    int stride = gdk_pixbuf_get_rowstride(small);
    for (int y = 0; y < kIconSize; ++y)
        rgba.append(reinterpret_cast<const char*>(pixels + y * stride), kIconSize * 4);
    g_object_unref(small);
    return rgba;
}

// Compares the first line alone, so the generators must write the fingerprint there. A missing or
// empty output counts as out of date.
bool up_to_date(const fs::path& out, const std::string& fingerprint)
{
    std::ifstream in(out);
    std::string first;
    return in && std::getline(in, first) && first == "// fingerprint " + fingerprint;
}

void write_atomically(const fs::path& out, const std::string& text)
{
    // The temporary file lies beside the output, so the rename stays within one file system and
    // replaces the output in one step. A run that stops halfway leaves the old output whole.
    fs::path temporary = out;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary);
        file << text;
        if (!file)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    // Comes after the inner block, whose end closes the stream and writes out what it still
    // buffers.
    fs::rename(temporary, out);
}

// One file of the front end: key is its path below the build folder with a leading "/", bytes its
// uncompressed content.
struct Input {
    std::string key;
    std::string bytes;
};

std::vector<Input> read_inputs(const fs::path& folder)
{
    if (!fs::is_directory(folder))
        throw std::runtime_error(folder.string() + " is no folder: build the front end first");
    std::vector<Input> inputs;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string key = "/";
        // For the folder "dist", the file "dist/assets/a.js" gets the key "/assets/a.js", with
        // forward slashes on every platform.
        key += fs::relative(entry.path(), folder).generic_string();
        inputs.push_back({std::move(key), read_file(entry.path())});
    }
    // Directory iteration has no fixed order. Sorting gives the same fingerprint and the same
    // output for the same files.
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.key < b.key; });
    return inputs;
}

int generate_bundle(const fs::path& folder, const fs::path& out)
{
    std::vector<Input> inputs = read_inputs(folder);
    std::string fingerprint_source(kFormat);
    // Covers names as well as contents, so renaming a file also triggers a rewrite. The NUL bytes
    // keep neighbouring parts from running together.
    for (const Input& input : inputs)
        fingerprint_source += '\0' + input.key + '\0' + hex(sha256(input.bytes));
    std::string fingerprint = hex(sha256(fingerprint_source));
    // Leaves before compression, the slow part, when nothing has changed.
    if (up_to_date(out, fingerprint))
        return 0;

    auto icon = std::find_if(
        inputs.begin(), inputs.end(), [](const Input& input) { return input.key == "/icon.png"; });
    if (icon == inputs.end())
        throw std::runtime_error("the front-end build has no /icon.png");

    // Identical files share one body.
    std::map<std::string, std::size_t> body_of_content;
    // These pointers, like the key views further down, refer into inputs, which must not be
    // changed or moved until the code is written.
    std::vector<const std::string*> unique;
    std::vector<std::size_t> body_index;
    for (const Input& input : inputs) {
        // For content seen before, emplace adds nothing and returns the earlier entry. Files with
        // contents A, B, A give body_index 0, 1, 0 and two unique bodies.
        auto [at, added] = body_of_content.emplace(input.bytes, unique.size());
        if (added)
            unique.push_back(&input.bytes);
        body_index.push_back(at->second);
    }
    // Each distinct body is compressed on its own thread. Collecting the results in the order of
    // launch keeps bodies[i] matched to unique[i], and get() rethrows a failed compression here.
    std::vector<std::future<std::string>> compressing;
    for (const std::string* bytes : unique)
        compressing.push_back(std::async(std::launch::async, [bytes] { return brotli(*bytes); }));
    std::vector<std::string> bodies;
    for (auto& job : compressing)
        bodies.push_back(job.get());

    // Same order as inputs, and so the order in which kFiles is written below. Keep the two alike,
    // because the table is built from positions in this list.
    std::vector<std::string_view> keys;
    for (const Input& input : inputs)
        keys.push_back(input.key);
    pirm::PerfectHashTable table = pirm::build_perfect_hash(keys);

    std::ostringstream code;
    code << "// fingerprint " << fingerprint << "\n"
         << "// Generated from the front end's build output by pirm_bundle_gen; never edit by hand.\n"
         << "#include \"context/embedded.h\"\n\nnamespace pirm {\nnamespace {\n\n";
    for (std::size_t i = 0; i < bodies.size(); ++i)
        code << "constexpr char kBody" << i << "[] = " << literal(bodies[i]) << ";\n\n";
    code << "constexpr BundleFile kFiles[] = {\n";
    // The "- 1" leaves out the literal's closing NUL. The length has to be stored, since a
    // compressed body may contain NUL bytes of its own.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        code << "    { " << literal(inputs[i].key) << ", { kBody" << body_index[i] << ", sizeof kBody"
             << body_index[i] << " - 1 } },\n";
    code << "};\n\nconstexpr std::uint32_t kSeeds[] = {";
    for (std::uint32_t seed : table.seeds)
        code << ' ' << seed << ',';
    code << " };\n\nconstexpr std::int32_t kSlots[] = {";
    for (std::int32_t slot : table.slots)
        code << ' ' << slot << ',';
    code << " };\n\nconstexpr ScriptHash kScriptHashes[] = {\n";
    // Counts the real entries. An array cannot be empty, so a front end without scripts gets one
    // blank entry, and the generated span of length 0 hides it.
    std::size_t scripts = 0;
    for (const Input& input : inputs) {
        if (!input.key.ends_with(".js") && !input.key.ends_with(".mjs"))
            continue;
        // Hashes the original bytes, not the compressed ones, because a browser compares a source
        // expression with the script's decoded content.
        code << "    { " << literal(input.key) << ", \"'sha256-" << base64(sha256(input.bytes)) << "'\" },\n";
        ++scripts;
    }
    if (scripts == 0)
        code << "    { {}, {} },\n";
    code << "};\n\nconstexpr std::uint8_t kWindowIcon[kWindowIconBytes] = {";
    std::string icon_pixels = window_icon(folder / "icon.png");
    // Each byte passes through unsigned char first, or 0xFF could turn into a huge number where
    // char is signed; the second cast prints it as a number instead of a character. A line holds
    // 24 values, six pixels.
    for (std::size_t i = 0; i < icon_pixels.size(); ++i)
        code << (i % 24 == 0 ? "\n    " : " ")
             << static_cast<unsigned>(static_cast<unsigned char>(icon_pixels[i])) << ',';
    code << "\n};\n\n} // namespace\n\n"
         << "const Bundle& embedded_bundle()\n{\n    static const Bundle bundle(kFiles, kSeeds, kSlots);\n"
         << "    return bundle;\n}\n\n"
         << "std::span<const ScriptHash> embedded_script_hashes()\n{\n    return std::span(kScriptHashes, "
         << scripts << ");\n}\n\n"
         << "std::span<const std::uint8_t, kWindowIconBytes> embedded_window_icon()\n{\n"
         << "    return std::span<const std::uint8_t, kWindowIconBytes>(kWindowIcon);\n}\n\n} // namespace "
            "pirm\n";
    // Written last, so an error in any earlier step leaves the previous output and its fingerprint
    // in place.
    write_atomically(out, code.str());

    // A body shared by several files counts once as stored, but its full size counts for each file
    // as served.
    std::size_t stored = 0;
    std::size_t served = 0;
    for (const std::string& body : bodies)
        stored += body.size();
    for (const Input& input : inputs)
        served += input.bytes.size();
    std::cout << "embedded front end: " << inputs.size() << " files (" << bodies.size() << " stored), "
              << stored << " stored bytes for " << served << " served bytes\n";
    return 0;
}

int generate_text(const std::string& function, const fs::path& input, const fs::path& out)
{
    std::string text = read_file(input);
    // The function's name is part of the generated code, so it belongs in the fingerprint along
    // with the text.
    std::string fingerprint = hex(sha256(std::string(kFormat) + '\0' + function + '\0' + text));
    if (up_to_date(out, fingerprint))
        return 0;
    std::ostringstream code;
    code << "// fingerprint " << fingerprint << "\n"
         << "// Generated from " << input.filename().string() << " by pirm_bundle_gen; never edit by hand.\n"
         << "#include <string_view>\n\nnamespace pirm {\n\nstd::string_view " << function << "()\n{\n"
         << "    static constexpr char kText[] = " << literal(text) << ";\n"
         << "    return { kText, sizeof kText - 1 };\n}\n\n} // namespace pirm\n";
    write_atomically(out, code.str());
    return 0;
}

} // namespace

// Ends with 0 when the output is written or already current, 1 when a step threw, and 2 when the
// mode or the number of arguments fits neither form.
int main(int argc, char** argv)
{
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "bundle")
            return generate_bundle(args[1], args[2]);
        if (args.size() == 4 && args[0] == "text")
            return generate_text(args[1], args[2], args[3]);
        std::cerr << "usage: pirm_bundle_gen bundle <folder> <out.cpp> | text <function> <file> <out.cpp>\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "pirm_bundle_gen: " << error.what() << '\n';
        return 1;
    }
}
