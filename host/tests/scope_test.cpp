#include "context/permission_manifest.h"
#include "services/fs/fs_scope.h"
#include "services/opener/opener_scope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pirm {
namespace {

namespace fs = std::filesystem;

// A home folder with Downloads, a sub-folder, a folder outside, and links between them.
class FileScope : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pirm-scope-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = fs::path(pattern);
        downloads = root / "home/Downloads";
        fs::create_directories(downloads / "sub");
        fs::create_directories(root / "outside");
        fs::create_directories(root / "other/Downloads");
        // Folders whose names differ from Downloads in letter case alone.
        fs::create_directories(root / "home/downloads");
        fs::create_directories(root / "home/DOWNLOADS");
        std::ofstream(downloads / "existing.txt") << "x";
        std::ofstream(downloads / "sub/a.txt") << "x";
        fs::create_directory_symlink(root / "outside", downloads / "link_out");
        fs::create_symlink(root / "outside/new.txt", downloads / "dangling");
        fs::create_symlink("existing.txt", downloads / "link_in");
        fs::create_symlink("sub/a.txt", downloads / "link_to_sub");
        fs::create_directory_symlink(downloads, root / "home/dl_link");
    }
    void TearDown() override { fs::remove_all(root); }

    FsScope scope_for(const fs::path& folder) const
    {
        Folders folders;
        folders.downloads = folder.string();
        return FsScope(*build_permission_manifest().global_scope("fs"), folders);
    }

    fs::path root;
    fs::path downloads;
};

TEST_F(FileScope, AdmitsTheDownloadsFolderAndWhatIsDirectlyInIt)
{
    const FsScope scope = scope_for(downloads);
    const fs::path dl = downloads;
    struct Case {
        fs::path path;
        bool admitted;
    };
    const Case cases[] = {
        {dl, true},
        {dl / "Pirm export.xlsx", true}, // not there yet: a file about to be created
        {dl / "existing.txt", true},
        {dl / "sub", true},
        {dl / "sub/../new.xlsx", true},
        {dl.string() + "//./x.xlsx", true},
        {dl / "link_in", true},
        {dl / "sub/a.txt", false}, // a sub-folder's entries are outside
        {dl / "sub/new/deeper.txt", false},
        {dl / "../x.xlsx", false},
        {root / "home/DownloadsX/x.xlsx", false},
        {root / "other/Downloads/x.xlsx", false}, // another user's Downloads
        // Linux names are case-sensitive: these are other folders.
        {root / "home/downloads", false},
        {root / "home/downloads/x.xlsx", false},
        {root / "home/DOWNLOADS/x.xlsx", false},
        {root / "HOME/DOWNLOADS/X.XLSX", false},
        {dl / "link_out", false}, // links lead out of the folder
        {dl / "link_out/x.xlsx", false},
        {dl / "dangling", false},
        {dl / "link_to_sub", false},
        {dl / "missing/../link_out/x.xlsx", false},
        {"Downloads/x.xlsx", false}, // relative paths name no place of their own
        {"/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(scope.admit(c.path).has_value(), c.admitted);
    }
}

TEST_F(FileScope, AnswersTheRealLocationThatWasChecked)
{
    const FsScope scope = scope_for(root / "home/dl_link"); // Downloads reached through a link
    auto through_link = scope.admit(root / "home/dl_link/link_in");
    ASSERT_TRUE(through_link.has_value());
    EXPECT_EQ(*through_link, downloads / "existing.txt");
    auto direct = scope.admit(downloads / "new.xlsx");
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(*direct, downloads / "new.xlsx");
    EXPECT_FALSE(scope.admit(root / "home/dl_link/sub/a.txt").has_value());
}

TEST_F(FileScope, RefusesLinkLoopsAndAnEmptyDownloadsFolder)
{
    fs::create_symlink("loop_b", downloads / "loop_a");
    fs::create_symlink("loop_a", downloads / "loop_b");
    auto looped = scope_for(downloads).admit(downloads / "loop_a");
    ASSERT_FALSE(looped.has_value());
    EXPECT_NE(looped.error().message.find("too many symbolic links"), std::string::npos);
    EXPECT_FALSE(scope_for("").admit(downloads / "x.xlsx").has_value());
}

// xdg-user-dirs sets Downloads to the home folder when the user's Downloads is disabled: the
// home's hidden files and folders stay out of reach, its visible files do not.
TEST_F(FileScope, RefusesHiddenNamesWhenDownloadsIsTheHomeFolder)
{
    const fs::path home = root / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(home / "a");
    std::ofstream(home / ".profile") << "x";
    std::ofstream(home / "visible.txt") << "x";
    fs::create_symlink(".profile", home / "profile_link");
    fs::create_symlink("visible.txt", home / ".visible_link");
    const FsScope scope = scope_for(home.string() + "/"); // as xdg-user-dirs writes it
    struct Case {
        fs::path path;
        bool admitted;
    };
    const Case cases[] = {
        {home / ".profile", false},
        {home / ".config/x", false},
        {home / "a/.hidden", false},
        {home / ".new", false},         // a hidden file about to be created
        {home / "profile_link", false}, // a visible name that leads to a hidden file
        {home / ".visible_link", true}, // what is touched is the visible file it leads to
        {home / "visible.txt", true},
        {home / "new.xlsx", true},
        {home, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto admitted = scope.admit(c.path);
        EXPECT_EQ(admitted.has_value(), c.admitted);
        if (!admitted) {
            EXPECT_EQ(admitted.error().message, "forbidden path: " + c.path.string());
        }
    }
}

// A Downloads that lies inside a hidden folder is the user's choice and stays reachable.
TEST_F(FileScope, AdmitsADownloadsFolderInsideAHiddenOne)
{
    const fs::path inside = root / "home/.local/dl";
    fs::create_directories(inside);
    const FsScope scope = scope_for(inside);
    EXPECT_TRUE(scope.admit(inside / "export.xlsx").has_value());
    EXPECT_FALSE(scope.admit(inside / ".export.xlsx").has_value());
}

TEST(OpenerScope, AdmitsWebMailAndPhoneAddressesOnly)
{
    const OpenerScope scope(*build_permission_manifest().global_scope("opener"));
    struct Case {
        std::string url;
        bool admitted;
    };
    const Case cases[] = {
        {"https://accounts.google.com/o/oauth2/v2/auth?state=x#f", true},
        {"http://example.com", true},
        {"http://", true},
        {"mailto:someone@example.com", true},
        {"tel:+3612345678", true},
        {"file:///etc/passwd", false},
        {"HTTPS://example.com", false}, // the scheme's letter case counts
        {"Mailto:someone@example.com", false},
        {"https:example.com", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"pirm://callback", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(scope.allows(c.url, std::nullopt), c.admitted);
    }
    EXPECT_FALSE(scope.allows("https://example.com", std::string("firefox")));
}

TEST(OpenerScope, ADeniedAddressStaysDeniedThoughAllowed)
{
    const OpenerScope scope(Scope{{Json{{"url", "https://*"}}}, {Json{{"url", "https://*.test/*"}}}});
    EXPECT_TRUE(scope.allows("https://example.com/", std::nullopt));
    EXPECT_FALSE(scope.allows("https://bad.test/x", std::nullopt));
}

} // namespace
} // namespace pirm
