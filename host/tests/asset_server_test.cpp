/*
 * Sends requests to the asset server over small in-memory bundles and checks status, headers and
 * body. Most cases share one bundle that has a page shell at /index.html and one damaged file. A
 * second group uses a bundle whose shell is damaged, which turns the fallback to the shell into an
 * error.
 */
#include "bundle_fixture.h"
#include "context/app_config.h"
#include "context/asset_server.h"

#include <gtest/gtest.h>

namespace {

using pirm::HttpResponse;

const std::string kShell = "<!doctype html>\n<html lang=\"en\"><body><div id=\"root\"></div></body></html>\n";
const std::string kStyle = "@layer base{body{margin:0}}";
const std::string kScript = "import{a as b}from\"./x.js\";b();";
// The length 16 is given because the signature holds zero bytes; without it the string would end
// at the first one, after 8 bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + "rest";

// Built on first use and kept for the whole run, so the files are compressed once.
const BundleFixture& fixture()
{
    static const BundleFixture files({
        {"/index.html", kShell},
        {"/assets/index-De1hF8FW.css", kStyle},
        {"/assets/index-D0lXhdZe.js", kScript},
        {"/assets/settings-C3j3vjaA.js", kScript},
        {"/icon.png", kPng},
        {"/about.html", "<p>about</p>"},
        {"/docs/index.html", "<html><body>docs</body></html>"},
        {"/notes.txt", "just some words"},
        {"/broken.js", "", true},
    });
    return files;
}

// Puts the program's origin before the path, so an empty path asks for the bare origin.
HttpResponse serve(const std::string& path)
{
    return pirm::serve_request(fixture().bundle(), std::string(pirm::kAppOrigin) + path);
}

std::string header(const HttpResponse& response, const std::string& name)
{
    for (const auto& [key, value] : response.headers) {
        if (key == name)
            return value;
    }
    return "<none>";
}

struct Case {
    const char* path;
    const char* type;
    std::string body;
};

TEST(AssetServer, RequestPathsResolveToFilesOrThePageShell)
{
    // A path that matches no readable file gets the shell with status 200, which lets the page's
    // own routes load. Doubled slashes, backslashes, "." parts and %2F still reach the file, while
    // ".." is not resolved and ends at the shell. A missing .svg keeps its image type although the
    // body is the shell; a missing .json or a damaged .js is labelled text/html.
    const Case cases[] = {
        {"", "text/html", kShell},
        {"/", "text/html", kShell},
        {"/index.html", "text/html", kShell},
        {"/index.html/", "text/html", kShell},
        {"/index.html//", "text/html", kShell},
        {"/ckx1f2a3b0000/transactions", "text/html", kShell},
        {"/assets/index-D0lXhdZe.js?v=3#top", "text/javascript", kScript},
        {"/assets%2Findex-De1hF8FW.css", "text/css", kStyle},
        {"/assets//index-De1hF8FW.css", "text/css", kStyle},
        {"/assets\\index-De1hF8FW.css", "text/css", kStyle},
        {"/./assets/./index-De1hF8FW.css", "text/css", kStyle},
        {"/assets/x/../index-De1hF8FW.css", "text/html", kShell},
        {"/assets/settings-C3j3vjaA.js", "text/javascript", kScript},
        {"/icon.png", "image/png", kPng},
        {"/favicon.svg", "image/svg+xml", kShell},
        {"/about", "text/html", "<p>about</p>"},
        {"/docs", "text/html", "<html><body>docs</body></html>"},
        {"/notes.txt", "text/plain", "just some words"},
        {"/broken.js", "text/html", kShell},
        {"/missing.json", "text/html", kShell},
        {"/%ff%fe.css", "text/html", kShell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpResponse response = serve(c.path);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(header(response, "Content-Type"), c.type);
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), pirm::kAppOrigin);
        EXPECT_EQ(header(response, "Content-Security-Policy"), "<none>");
        // Exactly the two headers checked above, so a newly added header fails here too.
        EXPECT_EQ(response.headers.size(), 2u);
    }
}

TEST(AssetServer, HtmlIsPassedThroughUtf8WithReplacement)
{
    // The lone byte FF is not valid UTF-8: in HTML it becomes the replacement character EF BF BD,
    // in a script it stays as it is.
    BundleFixture files({{"/index.html", "<html>caf\xc3\xa9 \xff</html>"}, {"/raw.js", "x=\"\xff\""}});
    EXPECT_EQ(pirm::serve_request(files.bundle(), "pirm-app://localhost/").body,
        "<html>caf\xc3\xa9 \xef\xbf\xbd</html>");
    EXPECT_EQ(pirm::serve_request(files.bundle(), "pirm-app://localhost/raw.js").body, "x=\"\xff\"");
}

TEST(AssetServer, WithoutAPageShellAMissingFileIsAnError)
{
    // The shell is present but cannot be decompressed, which counts the same as having none.
    BundleFixture files({{"/icon.png", kPng}, {"/index.html", "", true}});
    // The message names the path without its outer slashes, and "/" as index.html. Valid escapes
    // are decoded, so %C3%A9 turns into two bytes, while the malformed %zz stays as written.
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"/nothing/here/", "asset not found: nothing/here"},
        {"/", "asset not found: index.html"},
        {"/caf%C3%A9%zz", "asset not found: caf\xc3\xa9%zz"},
    };
    for (const auto& c : cases) {
        HttpResponse response = pirm::serve_request(files.bundle(), std::string(pirm::kAppOrigin) + c.path);
        EXPECT_EQ(response.status, 500);
        EXPECT_EQ(response.body, c.message);
        EXPECT_EQ(header(response, "Content-Type"), "text/plain");
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), pirm::kAppOrigin);
    }
}

TEST(AssetServer, RequestPathDropsOriginQueryAndFragment)
{
    // The last case shows that a different host is cut off as well, leaving just its path.
    EXPECT_EQ(pirm::request_path("pirm-app://localhost/a/b?x=1#y", pirm::kAppOrigin), "/a/b");
    EXPECT_EQ(pirm::request_path("pirm-app://localhost", pirm::kAppOrigin), "");
    EXPECT_EQ(pirm::request_path("pirm-app://other.host/c", pirm::kAppOrigin), "/c");
}

} // namespace
