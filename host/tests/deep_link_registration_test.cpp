/*
 * Checks how the program is registered as the handler of its URL schemes: through registry values
 * on Windows, and through a desktop entry and mimeapps.list on Linux desktops. The first tests
 * compare the exact text that pure functions build from names and paths, without touching a
 * registry or a disk. The fixture tests run register_url_schemes inside a fresh temporary folder
 * and read back the files it writes, including through a symbolic link and when a folder cannot be
 * made.
 */
#include "services/deep_link/scheme_registration.h"
#include "services/deep_link/scheme_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pirm {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a missing file fails the comparison that
// uses it.
std::string read(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SchemeRegistry, NamesTheExecutableInTheFourValues)
{
    const auto values = scheme_registry_values("com.user.pirm", "pirm", R"(C:\Program Files\pirm\pirm.exe)");
    ASSERT_EQ(values.size(), 4u);
    const std::string key = R"(Software\Classes\pirm)";
    EXPECT_EQ(values[0].key, key);
    EXPECT_EQ(values[0].name, "");
    EXPECT_EQ(values[0].data, "URL:com.user.pirm protocol");
    EXPECT_EQ(values[1].key, key);
    // Windows treats a class key as a URL scheme because a value with this name exists, whatever
    // its data.
    EXPECT_EQ(values[1].name, "URL Protocol");
    EXPECT_EQ(values[1].data, "");
    EXPECT_EQ(values[2].key, key + R"(\DefaultIcon)");
    // The ",0" after the path picks the first icon inside the executable.
    EXPECT_EQ(values[2].data, R"(C:\Program Files\pirm\pirm.exe,0)");
    EXPECT_EQ(values[3].key, key + R"(\shell\open\command)");
    // Both parts are quoted. Without quotes the space in "Program Files" would split the path, and
    // a link containing a space could arrive as several arguments.
    EXPECT_EQ(values[3].data, R"("C:\Program Files\pirm\pirm.exe" "%1")");

    const auto stripped = scheme_registry_values("com.user.pirm", "pirm", R"(\\?\D:\pirm.exe)");
    EXPECT_EQ(stripped[3].data, R"("D:\pirm.exe" "%1")");
}

TEST(SchemeRegistry, DropsTheExtendedLengthPrefixOnlyWhenThePathStaysValid)
{
    // With 240 letters the path is 3 + 240 + 9 = 252 characters and may lose its prefix. With 256
    // it is 268, over the limit for the whole path, and the single name is also longer than the
    // 255 characters a file name may have.
    const std::string long_name(240, 'a');
    const std::string too_long_name(256, 'a');
    // 260 characters: the longest ordinary path.
    const std::string long_path = R"(C:\)" + std::string(200, 'b') + R"(\)" + std::string(56, 'c');
    // 3 + 200 + 1 + 56 = 260. The cases use this boundary twice: at 260 characters the prefix
    // goes, and with one "x" more it stays.
    ASSERT_EQ(long_path.size(), 260u);
    struct Case {
        std::string path;
        std::string written;
    };
    // The prefix turns off Windows path clean-up, so dropping it can change which file is meant.
    // "C:pirm.exe" would be relative to the current folder of the drive, "dir." and "dir " would
    // lose their last character, and "a\.." would be folded away. Device names count with an
    // extension, a superscript digit or a trailing space, which is why "lpt1.txt" keeps the prefix
    // while "COM10" does not.
    const Case cases[] = {
        {R"(\\?\C:\Users\u\pirm.exe)", R"(C:\Users\u\pirm.exe)"},
        {R"(\\?\c:\pirm.exe)", R"(c:\pirm.exe)"},
        {R"(C:\Users\u\pirm.exe)", R"(C:\Users\u\pirm.exe)"},
        {R"(\\?\C:\)" + long_name + R"(\pirm.exe)", R"(C:\)" + long_name + R"(\pirm.exe)"},
        {R"(\\?\)" + long_path, long_path},
        // Kept whole: no drive letter, or not valid as an ordinary path.
        {R"(\\?\UNC\server\share\pirm.exe)", R"(\\?\UNC\server\share\pirm.exe)"},
        {R"(\\?\C:pirm.exe)", R"(\\?\C:pirm.exe)"},
        {R"(\\?\C:\)" + too_long_name + R"(\pirm.exe)", R"(\\?\C:\)" + too_long_name + R"(\pirm.exe)"},
        {R"(\\?\)" + long_path + "x", R"(\\?\)" + long_path + "x"},
        {R"(\\?\C:\dir.\pirm.exe)", R"(\\?\C:\dir.\pirm.exe)"},
        {R"(\\?\C:\dir \pirm.exe)", R"(\\?\C:\dir \pirm.exe)"},
        {R"(\\?\C:\a\\pirm.exe)", R"(\\?\C:\a\\pirm.exe)"},
        {R"(\\?\C:\a\..\pirm.exe)", R"(\\?\C:\a\..\pirm.exe)"},
        {R"(\\?\C:\a<b\pirm.exe)", R"(\\?\C:\a<b\pirm.exe)"},
        {R"(\\?\C:\a/b\pirm.exe)", R"(\\?\C:\a/b\pirm.exe)"},
        {"\\\\?\\C:\\a\tb\\pirm.exe", "\\\\?\\C:\\a\tb\\pirm.exe"},
        {R"(\\?\C:\CON\pirm.exe)", R"(\\?\C:\CON\pirm.exe)"},
        {R"(\\?\C:\lpt1.txt\pirm.exe)", R"(\\?\C:\lpt1.txt\pirm.exe)"},
        {"\\\\?\\C:\\COM\u00B9\\pirm.exe", "\\\\?\\C:\\COM\u00B9\\pirm.exe"},
        {R"(\\?\C:\nul \pirm.exe)", R"(\\?\C:\nul \pirm.exe)"},
        // Names that only look like devices are ordinary.
        {R"(\\?\C:\CONSOLE\COM10\pirm.exe)", R"(C:\CONSOLE\COM10\pirm.exe)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry_executable_path(c.path), c.written) << c.path;
}

TEST(DesktopEntry, RunsTheExecutableWithTheURLAsItsOneArgument)
{
    const SchemeHandler handler{"com.user.pirm", "pirm", "/opt/pirm/pirm", {"pirm"}};
    const auto entry = desktop_entry(handler);
    ASSERT_TRUE(entry);
    // The %u stands outside the quotes because the desktop replaces it with the URL, and field
    // codes are not expanded reliably inside a quoted argument.
    EXPECT_EQ(*entry,
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=pirm\n"
        "Comment=URL:com.user.pirm protocol\n"
        "Exec=\"/opt/pirm/pirm\" %u\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "MimeType=x-scheme-handler/pirm;\n");

    struct Case {
        std::string executable;
        std::string exec_line;
    };
    // Two escapings are stacked. Quoting for Exec puts a backslash before $, `, " and \, then the
    // file format doubles each backslash: $HOME becomes \$HOME and is written as \\$HOME, and one
    // backslash in the path ends as four. A percent sign is doubled so that it does not start a
    // field code, and a line break is written as \n so that the entry stays on one line.
    const Case cases[] = {
        {"/home/u/my apps/pirm", "Exec=\"/home/u/my apps/pirm\" %u"},
        {"/home/u/100%/pirm", "Exec=\"/home/u/100%%/pirm\" %u"},
        {"/home/u/$HOME/`x`/\"q\"/pirm", "Exec=\"/home/u/\\\\$HOME/\\\\`x\\\\`/\\\\\"q\\\\\"/pirm\" %u"},
        {"/home/u/back\\slash/pirm", "Exec=\"/home/u/back\\\\\\\\slash/pirm\" %u"},
        {"/home/u/line\nbreak/pirm", "Exec=\"/home/u/line\\nbreak/pirm\" %u"},
    };
    for (const auto& c : cases) {
        const auto text = desktop_entry({"com.user.pirm", "pirm", c.executable, {"pirm"}});
        ASSERT_TRUE(text);
        // The line breaks on both sides make this match a whole line, not a part of a longer one.
        EXPECT_NE(text->find("\n" + c.exec_line + "\n"), std::string::npos) << *text;
    }
    // The byte 0xff cannot occur in UTF-8, so such a path gives no entry at all.
    EXPECT_FALSE(desktop_entry({"com.user.pirm", "pirm", "/home/u/\xff/pirm", {"pirm"}}));
}

TEST(MimeappsList, SetsTheDefaultHandlerAndKeepsEverythingElse)
{
    struct Case {
        std::string name;
        std::string before;
        std::string after;
    };
    const std::string line = "x-scheme-handler/pirm=com.user.pirm.desktop\n";
    // A replaced line keeps its place, so z=1 still follows it, while a new line goes to the end
    // of the group, before the blank line that separates the next one. Keys are compared whole and
    // without the spaces around the equals sign: "pirm = a.desktop" counts as a duplicate, "pirmx"
    // does not. The same key in another group means something else and stays.
    const Case cases[] = {
        {"no file", "", "[Default Applications]\n" + line},
        {"group missing", "[Added Associations]\ntext/plain=a.desktop;\n",
            "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\n" + line},
        {"other defaults kept, new line after them",
            "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nx=y\n",
            "[Default Applications]\ntext/html=firefox.desktop\n" + line + "\n[Added Associations]\nx=y\n"},
        {"earlier handler replaced", "[Default Applications]\nx-scheme-handler/pirm=old.desktop\nz=1\n",
            "[Default Applications]\n" + line + "z=1\n"},
        {"duplicates collapse",
            "[Default Applications]\nx-scheme-handler/pirm = a.desktop\nx-scheme-handler/pirm=b\n",
            "[Default Applications]\n" + line},
        {"same key elsewhere untouched", "[Added Associations]\nx-scheme-handler/pirm=old.desktop;\n",
            "[Added Associations]\nx-scheme-handler/pirm=old.desktop;\n\n[Default Applications]\n" + line},
        {"similar key untouched", "[Default Applications]\nx-scheme-handler/pirmx=a.desktop\n",
            "[Default Applications]\nx-scheme-handler/pirmx=a.desktop\n" + line},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_default_handlers(c.before, "com.user.pirm.desktop", {"pirm"}), c.after) << c.name;

    EXPECT_EQ(with_default_handlers("", "p.desktop", {"a", "b"}),
        "[Default Applications]\nx-scheme-handler/a=p.desktop\nx-scheme-handler/b=p.desktop\n");
}

// Gives each test an empty folder of its own and removes it afterwards, also when the test failed.
class SchemeRegistrationFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pirm-registration-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in the buffer, so root can be set
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(SchemeRegistrationFiles, RewritesBothFilesAtEveryStart)
{
    const auto data = root / "data";
    const auto config = root / "config";
    // Only the config folder is made here, to hold the old list; the data folder and its
    // applications folder are left for the registration to create.
    fs::create_directories(config);
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/pirm=old.desktop\n";

    // The second round stands for a program that was moved between two starts: its entry must name
    // the new path.
    for (const std::string exe : {"/first/place/pirm", "/second/place/pirm"}) {
        ASSERT_TRUE(
            register_url_schemes({"com.user.pirm", "pirm", exe, {"pirm"}}, data.string(), config.string()));
        EXPECT_NE(read(data / "applications" / "com.user.pirm.desktop").find("Exec=\"" + exe + "\" %u"),
            std::string::npos);
    }
    // The first round replaces old.desktop, and the second must find its own line again instead of
    // adding another.
    EXPECT_EQ(read(config / "mimeapps.list"),
        "[Default Applications]\nx-scheme-handler/pirm=com.user.pirm.desktop\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(data / "applications"), fs::directory_iterator()), 1);
}

TEST_F(SchemeRegistrationFiles, WritesThroughALinkedMimeappsList)
{
    const auto config = root / "config";
    const auto dotfiles = root / "dotfiles";
    fs::create_directories(config);
    fs::create_directories(dotfiles);
    std::ofstream(dotfiles / "mimeapps.list") << "[Default Applications]\ntext/html=firefox.desktop\n";
    fs::create_symlink(dotfiles / "mimeapps.list", config / "mimeapps.list");

    ASSERT_TRUE(register_url_schemes(
        {"com.user.pirm", "pirm", "/opt/pirm", {"pirm"}}, (root / "data").string(), config.string()));
    // Renaming a new file over the link would turn it into a plain file and leave the linked one
    // unchanged, so both the link and its target are checked.
    EXPECT_TRUE(fs::is_symlink(config / "mimeapps.list"));
    EXPECT_EQ(read(dotfiles / "mimeapps.list"),
        "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/pirm=com.user.pirm.desktop\n");
}

TEST_F(SchemeRegistrationFiles, ReportsAFolderThatCannotBeMade)
{
    // A file where a folder is needed makes the creation fail for any user, while permission bits
    // would not stop root.
    std::ofstream(root / "blocker") << "a file, not a folder";
    const auto written = register_url_schemes({"com.user.pirm", "pirm", "/opt/pirm", {"pirm"}},
        (root / "blocker" / "data").string(), (root / "config").string());
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("blocker"), std::string::npos) << written.error().message;
}

} // namespace
} // namespace pirm
