/*
 * Pins down three text helpers with inputs and exact results: the repair of invalid UTF-8, percent
 * decoding, and the choice of a content type from a file's bytes and path.
 */
#include "context/content_type.h"
#include "context/url_text.h"

#include <gtest/gtest.h>

namespace {

// E2 82 begins a valid three-byte sequence, so when "z" cuts it short both bytes become one
// U+FFFD. C0 can never start a sequence, so C0 and AF are replaced one by one. F4 90 would lie
// above U+10FFFF, which makes all four bytes invalid separately.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidPart)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xb0", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xb0"},
        {"a\xffz", "a\xef\xbf\xbdz"},
        {"\xe2\x82z", "\xef\xbf\xbdz"},                           // cut-short sequence: one replacement
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                 // overlong lead: each byte alone
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // surrogate
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xf0\x9f\x92", "\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pirm::utf8_lossy(c.in), c.out) << c.in;
}

// A "%" without two hex digits stays as it is and decoding goes on behind it: in "%zz%41" the
// first part is kept and 41 becomes "A".
TEST(PercentDecode, DecodesPairsAndLeavesTheRest)
{
    EXPECT_EQ(pirm::percent_decode("a%2Fb%2fc"), "a/b/c");
    EXPECT_EQ(pirm::percent_decode("100%"), "100%");
    EXPECT_EQ(pirm::percent_decode("%4"), "%4");
    EXPECT_EQ(pirm::percent_decode("%zz%41"), "%zzA");
    // The length is given because the string would otherwise end at its NUL byte.
    EXPECT_EQ(pirm::percent_decode("%00x"), std::string("\0x", 2));
}

// Recognised bytes win over the extension in most cases, but "x.svg" stays SVG even with a PNG
// signature. Unknown extensions fall back to text/html; in "dir.v2/file" the text after the dot is
// "v2/file", which matches none.
TEST(ContentType, BytesFirstThenTheExtension)
{
    const struct {
        const char* path;
        std::string bytes;
        const char* type;
    } cases[] = {
        {"x.js", "  \n<!DOCTYPE HTML>", "text/html"},
        {"x.js", "<div class=a>", "text/html"},
        {"x.js", "<divider>", "text/javascript"}, // an opening must be followed by ">" or a blank
        {"x.css", "<?xml version=\"1.0\"?>", "text/xml"},
        {"x.css", "#!/bin/sh", "text/x-shellscript"},
        {"x.bin", "\xFF\xD8\xFF\xE0", "image/jpeg"},
        {"x.bin", std::string("RIFF\0\0\0\0WEBPVP8", 15), "image/webp"},
        {"x.svg", "\x89PNG\r\n\x1A\n", "image/svg+xml"},
        {"x.mjs", "export{}", "text/javascript"},
        {"x.JS", "export{}", "text/html"}, // extensions keep their letter case
        {"x.jsonld", "{}", "application/ld+json"},
        {"x.ico", "??", "image/vnd.microsoft.icon"},
        {"x.styl", "a{}", "text/css"},
        {"x.woff2", "????", "text/html"},
        {"json", "{}", "application/json"}, // no "." looks the path up whole
        {"dir.v2/file", "{}", "text/html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pirm::content_type_of(c.path, c.bytes), c.type) << c.path << " " << c.bytes;
}

} // namespace
