/*
 * Runs the file commands against a real folder tree under /tmp and checks both the answer and what
 * is left on disk, because a refused command must also leave no trace. Commands go by name and
 * JSON arguments through one service, whose open files are numbered resources that a second
 * service closes. Most tests are tables of cases, and in some of them a row depends on what
 * earlier rows left behind. The later tests deal with what a path can turn out to be: a link, a
 * pipe, a second name for the same file, or something swapped while a copy runs. The last test
 * checks the base64 coding that carries file bytes in the JSON.
 */
#include "services/fs/base64.h"
#include "services/fs/file_handle.h"
#include "services/fs/fs_service.h"
#include "services/resources/resources_service.h"

#include "tests/call_service.h"
#include "tests/special_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace pirm {
namespace {

namespace fs = std::filesystem;
using testing::call;

// The baseDir number under which the commands find the Downloads folder.
constexpr int downloads_base = 7;

// A file that is missing or cannot be opened also gives an empty string, so comparing with "" does
// not prove that the file exists.
std::string contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string base64(std::string_view text)
{
    // The encoder takes bytes, so the characters are viewed as such; the length comes from the
    // view, which keeps zero bytes inside the text.
    return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A home with Downloads (a file, a sub-folder, links in and out), a folder outside it and
// another user's Downloads; the service is the program's, with the program's scope.
class FileService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array and
        // not a literal. Each test gets a fresh tree this way.
        char pattern[] = "/tmp/pirm-fs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = fs::path(pattern);
        downloads = root / "home/Downloads";
        outside = root / "outside";
        fs::create_directories(downloads / "sub");
        fs::create_directories(outside);
        fs::create_directories(root / "other/Downloads");
        std::ofstream(downloads / "existing.txt") << "old contents";
        std::ofstream(outside / "secret.txt") << "secret";
        fs::create_directory_symlink(outside, downloads / "link_out");
        // The target does not exist yet: a create that followed this link would make made.txt in
        // the outside folder, which a test can then see.
        fs::create_symlink(outside / "made.txt", downloads / "dangling_out");
        fs::create_symlink(outside / "secret.txt", downloads / "secret_link");

        Folders folders;
        folders.home = (root / "home").string();
        folders.downloads = downloads.string();
        testing::ProgramServiceHost host;
        host.user_folders = folders;
        // The scope is built from these folders, so both point into the temporary tree and the
        // real home of whoever runs the tests is not involved.
        testing::initialised(service, host);
    }
    // remove_all deletes links themselves and does not follow them, so a link that leads elsewhere
    // is no danger to its target.
    void TearDown() override { fs::remove_all(root); }

    // A path argument relative to Downloads.
    static Json in_downloads(const std::string& path, Json more = Json::object())
    {
        more["path"] = path;
        // Adds to the options that the caller passed instead of replacing them: {"append": true}
        // becomes {"append": true, "baseDir": 7}. Without any options the subscript creates the
        // object.
        more["options"]["baseDir"] = downloads_base;
        return more;
    }

    Result<Json> fs_call(const std::string& command, Json args)
    {
        return call(service, command, std::move(args));
    }

    fs::path root;
    fs::path downloads;
    fs::path outside;
    ResourcesService resources;
    // Must stay below resources: members are constructed in order, and this one takes the table
    // from it. Destruction runs in reverse, so the service goes first.
    FsService service{resources.table()};
};

// What counts is where the path ends up, not how it is written. From Downloads, "sub/../back.xlsx"
// ends directly in Downloads and is admitted, while "../x.xlsx" ends in home and is refused. With
// the home folder as base, "Downloads/home.xlsx" is admitted for the same reason.
TEST_F(FileService, CreatesFilesOnlyDirectlyInDownloads)
{
    struct Case {
        std::string name;
        Json args;
        fs::path lands_at; // where the file appears when admitted
        bool admitted;
    };
    const Case cases[] = {
        {"a name in Downloads", in_downloads("Pirm export.xlsx"), downloads / "Pirm export.xlsx", true},
        {"an absolute path in Downloads", {{"path", (downloads / "abs.xlsx").string()}},
            downloads / "abs.xlsx", true},
        {"a sub-folder", in_downloads("sub/x.xlsx"), downloads / "sub/x.xlsx", false},
        {"a way out by ..", in_downloads("../x.xlsx"), root / "home/x.xlsx", false},
        {"a way back in by ..", in_downloads("sub/../back.xlsx"), downloads / "back.xlsx", true},
        {"a link to a folder outside", in_downloads("link_out/x.xlsx"), outside / "x.xlsx", false},
        {"a dangling link pointing outside", in_downloads("dangling_out"), outside / "made.txt", false},
        {"another user's Downloads", {{"path", (root / "other/Downloads/x.xlsx").string()}},
            root / "other/Downloads/x.xlsx", false},
        {"a relative path without a base folder", {{"path", "x.xlsx"}}, fs::current_path() / "x.xlsx", false},
        {"an absolute path below a base folder", in_downloads((outside / "x.xlsx").string()),
            outside / "x.xlsx", false},
        {"the home folder as base", {{"path", "Downloads/home.xlsx"}, {"options", {{"baseDir", 21}}}},
            downloads / "home.xlsx", true},
        {"an unknown base folder", {{"path", "x.xlsx"}, {"options", {{"baseDir", 99}}}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rid = fs_call("create", c.args);
        // An assertion and not an expectation, so the test stops at the first wrong answer; the
        // text shows the unexpected resource or the refusal.
        ASSERT_EQ(rid.has_value(), c.admitted) << (rid ? rid->dump() : rid.error().message);
        // An unknown base folder gives no location to look at, so that row leaves the path empty
        // and only its answer is checked.
        if (!c.lands_at.empty()) {
            EXPECT_EQ(fs::exists(c.lands_at), c.admitted);
        }
        if (rid) {
            // The number came from the file service, yet the resources service closes it, which
            // works because both use one table.
            EXPECT_TRUE(call(resources, "close", {{"rid", *rid}}).has_value());
        }
    }
    auto refused = fs_call("create", in_downloads("link_out/x.xlsx"));
    ASSERT_FALSE(refused.has_value());
    // The row above would also pass if the create failed for some other reason; the text shows
    // that the scope refused it.
    EXPECT_NE(refused.error().message.find("forbidden path"), std::string::npos);
}

TEST_F(FileService, WritesAWholeFileThroughItsResourceUntilClosed)
{
    auto rid = fs_call("create", in_downloads("existing.txt")); // an existing file is emptied
    ASSERT_TRUE(rid.has_value()) << rid.error().message;
    // The old text is gone as soon as create returns, before the first write.
    EXPECT_EQ(contents(downloads / "existing.txt"), "");

    // 7 and 256 share no factor, so the pattern 0, 7, 14, ... passes through all 256 byte values
    // before it repeats. Zero bytes and bytes above 127 must survive the trip through base64 and
    // JSON.
    std::string workbook(300'000, '\0');
    for (std::size_t i = 0; i < workbook.size(); ++i)
        workbook[i] = static_cast<char>(i * 7 % 256);
    auto written = fs_call("write", {{"rid", *rid}, {"data", base64(workbook)}});
    ASSERT_TRUE(written.has_value()) << written.error().message;
    // The answer counts the decoded bytes, 300,000 here, and not the 400,000 characters of base64
    // that were sent.
    EXPECT_EQ(*written, workbook.size());
    // Data may also be a list of byte values: 33 and 10 are "!" and a line feed. They land after
    // the workbook, as the open file keeps its position between writes.
    ASSERT_TRUE(fs_call("write", {{"rid", *rid}, {"data", Json::array({33, 10})}}).has_value());
    EXPECT_FALSE(fs_call("write", {{"rid", *rid}, {"data", "not base64!"}}).has_value());
    // 256 is one more than a byte can hold. Neither this write nor the one before it may add
    // anything, which the comparison after the close confirms.
    EXPECT_FALSE(fs_call("write", {{"rid", *rid}, {"data", Json::array({256})}}).has_value());

    ASSERT_TRUE(call(resources, "close", {{"rid", *rid}}).has_value());
    EXPECT_EQ(contents(downloads / "existing.txt"), workbook + "!\n");
    // Closing ends the number's life: a later write and a second close both fail, and the file
    // keeps its contents.
    auto after_close = fs_call("write", {{"rid", *rid}, {"data", base64("more")}});
    ASSERT_FALSE(after_close.has_value());
    EXPECT_FALSE(call(resources, "close", {{"rid", *rid}}).has_value());
    EXPECT_EQ(contents(downloads / "existing.txt"), workbook + "!\n");
}

TEST_F(FileService, TruncatesAnOpenFile)
{
    auto rid = fs_call("create", in_downloads("cut.txt"));
    ASSERT_TRUE(rid.has_value());
    ASSERT_TRUE(fs_call("write", {{"rid", *rid}, {"data", base64("abcdef")}}).has_value());
    ASSERT_TRUE(fs_call("ftruncate", {{"rid", *rid}, {"len", 2}}).has_value());
    // A negative length is refused and must not disturb the cut already made, so "abcdef" still
    // ends as "ab".
    EXPECT_FALSE(fs_call("ftruncate", {{"rid", *rid}, {"len", -1}}).has_value());
    ASSERT_TRUE(call(resources, "close", {{"rid", *rid}}).has_value());
    EXPECT_EQ(contents(downloads / "cut.txt"), "ab");
}

TEST_F(FileService, ReadsWithinTheScopeOnly)
{
    // Mixes both line endings, an empty line and a last line without an ending, so that each has
    // to be handled in one pass.
    std::ofstream(downloads / "lines.txt") << "first\r\nsecond\n\nlast";
    // A failed call turns into "", which differs from the expected text, so value_or cannot hide
    // an error here.
    EXPECT_EQ(fs_call("read_text_file", in_downloads("existing.txt")).value_or(""), "old contents");
    EXPECT_EQ(fs_call("read_file", in_downloads("existing.txt")).value_or(""), base64("old contents"));
    EXPECT_EQ(fs_call("exists", in_downloads("existing.txt")).value_or(Json()), true);
    // A missing file within the scope is a plain false. A path outside it, tested below, is an
    // error instead, even though secret.txt is there.
    EXPECT_EQ(fs_call("exists", in_downloads("missing.txt")).value_or(Json()), false);
    for (const char* command : {"read_text_file", "read_file", "exists"}) {
        SCOPED_TRACE(command);
        // The link's own name is in Downloads, but its target is not, and the target decides.
        EXPECT_FALSE(fs_call(command, in_downloads("secret_link")).has_value());
        EXPECT_FALSE(fs_call(command, {{"path", (outside / "secret.txt").string()}}).has_value());
    }

    auto reader = fs_call("read_text_file_lines", in_downloads("lines.txt"));
    ASSERT_TRUE(reader.has_value());
    Json lines = Json::array();
    // Four lines are read with six calls: the end is answered with null, and asking again gives
    // null once more. "<failed>" stands for an error, so a failed call cannot pass for the end.
    for (int i = 0; i < 6; ++i)
        lines.push_back(fs_call("read_text_file_lines_next", {{"rid", *reader}}).value_or("<failed>"));
    EXPECT_EQ(lines, Json::parse(R"(["first", "second", "", "last", null, null])"));
    // The reader's number is valid but belongs to a file opened for reading lines, so a write to
    // it must fail.
    EXPECT_FALSE(fs_call("write", {{"rid", *reader}, {"data", base64("x")}}).has_value());

    auto listing = fs_call("read_dir", in_downloads(""));
    ASSERT_TRUE(listing.has_value()) << listing.error().message;
    std::map<std::string, std::string> kinds;
    for (const Json& entry : *listing) {
        for (const char* kind : {"isDirectory", "isFile", "isSymlink"}) {
            // The names are joined, so an entry that reported two kinds would give something like
            // "isFileisSymlink" and fail the comparison. A link is expected to report itself as a
            // link, not as the kind of its target.
            if (entry[kind] == true)
                kinds[entry["name"]] += kind;
        }
    }
    const std::map<std::string, std::string> expected
        = {{"existing.txt", "isFile"}, {"lines.txt", "isFile"}, {"sub", "isDirectory"},
            {"link_out", "isSymlink"}, {"dangling_out", "isSymlink"}, {"secret_link", "isSymlink"}};
    EXPECT_EQ(kinds, expected);
    EXPECT_FALSE(fs_call("read_dir", in_downloads("link_out")).has_value());
}

TEST_F(FileService, ChangesFilesWithinTheScopeOnly)
{
    struct Case {
        std::string name;
        std::string command;
        Json args;
        bool admitted;
    };
    // The order matters, as rows build on each other. note.txt becomes "hello", then "hello, you";
    // it is copied to copy.txt, which is renamed to renamed.txt and cut to 3 bytes, leaving "hel".
    // Likewise "folder" is made, refused a second time, removed, and then serves as the missing
    // file.
    const Case cases[] = {
        {"write a text file", "write_text_file", in_downloads("note.txt", {{"data", "hello"}}), true},
        {"append to it", "write_file",
            in_downloads("note.txt", {{"data", base64(", you")}, {"options", {{"append", true}}}}), true},
        {"refuse to create anew what exists", "write_file",
            in_downloads("note.txt", {{"data", base64("x")}, {"options", {{"createNew", true}}}}), false},
        {"refuse to make a missing file without create", "write_file",
            in_downloads("absent.txt", {{"data", base64("x")}, {"options", {{"create", false}}}}), false},
        {"write into a sub-folder", "write_text_file", in_downloads("sub/x.txt", {{"data", "x"}}), false},
        {"write through a link outside", "write_text_file", in_downloads("secret_link", {{"data", "x"}}),
            false},
        {"copy within Downloads", "copy_file",
            {{"fromPath", "note.txt"}, {"toPath", "copy.txt"},
                {"options", {{"fromPathBaseDir", downloads_base}, {"toPathBaseDir", downloads_base}}}},
            true},
        {"copy a file from outside in", "copy_file",
            {{"fromPath", (outside / "secret.txt").string()}, {"toPath", "stolen.txt"},
                {"options", {{"toPathBaseDir", downloads_base}}}},
            false},
        {"rename within Downloads", "rename",
            {{"oldPath", "copy.txt"}, {"newPath", "renamed.txt"},
                {"options", {{"oldPathBaseDir", downloads_base}, {"newPathBaseDir", downloads_base}}}},
            true},
        {"move a file out", "rename",
            {{"oldPath", "renamed.txt"}, {"newPath", (outside / "moved.txt").string()},
                {"options", {{"oldPathBaseDir", downloads_base}}}},
            false},
        {"truncate", "truncate", in_downloads("renamed.txt", {{"len", 3}}), true},
        {"make a folder", "mkdir", in_downloads("folder"), true},
        {"make a folder that exists", "mkdir", in_downloads("folder"), false},
        {"make a folder in a sub-folder", "mkdir",
            in_downloads("sub/deeper", {{"options", {{"recursive", true}}}}), false},
        {"remove a folder", "remove", in_downloads("folder"), true},
        {"remove a missing file", "remove", in_downloads("folder"), false},
        {"remove through a link outside", "remove", in_downloads("secret_link"), false},
        {"remove another user's folder", "remove",
            {{"path", (root / "other/Downloads").string()}, {"options", {{"recursive", true}}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = fs_call(c.command, c.args);
        // An expectation, so the remaining rows still run after a mismatch; the first wrong row is
        // the one to look at, since later ones may fail because of it.
        EXPECT_EQ(answer.has_value(), c.admitted) << (answer ? answer->dump() : answer.error().message);
    }
    EXPECT_EQ(contents(downloads / "note.txt"), "hello, you");
    EXPECT_EQ(contents(downloads / "renamed.txt"), "hel");
    // Gone because the rename moved it. The checks that follow are for refused rows, which must
    // not leave a partial result behind.
    EXPECT_FALSE(fs::exists(downloads / "copy.txt"));
    EXPECT_FALSE(fs::exists(downloads / "stolen.txt"));
    EXPECT_FALSE(fs::exists(downloads / "sub/x.txt"));
    EXPECT_FALSE(fs::exists(downloads / "folder"));
    EXPECT_EQ(contents(outside / "secret.txt"), "secret");
    EXPECT_TRUE(fs::exists(root / "other/Downloads"));
}

// A listing leaves out whatever the scope refuses to open, at every depth: with Downloads at the
// home folder (as xdg-user-dirs sets it when the user's Downloads is disabled), the home's hidden
// settings, and below a sub-folder everything. The one walk through a whole tree, a recursive
// remove, refuses what it meets there instead.
TEST_F(FileService, ListsOnlyWhatTheScopeAdmits)
{
    const fs::path home = root / "home";
    // This file and the next one exist to be left out: the first is hidden, the second lies below
    // a sub-folder.
    std::ofstream(downloads / ".partial") << "hidden";
    std::ofstream(downloads / "sub/inner.txt") << "below";
    fs::create_directories(home / ".ssh");
    std::ofstream(home / ".ssh/id_ed25519") << "key";
    std::ofstream(home / ".profile") << "# profile";
    fs::create_directories(home / ".config/app");
    fs::create_directories(home / "Documents/.git");
    std::ofstream(home / "Documents/letter.txt") << "letter";
    fs::create_directories(home / "Project/.git");
    std::ofstream(home / "Project/.git/config") << "config";
    std::ofstream(home / "visible.txt") << "visible";

    // Names in order, or the refusal.
    auto answer = [&](const fs::path& downloads_folder, const std::string& command, const Json& args) {
        // Sets the service up again for each row, so the same Downloads base can mean the usual
        // folder in one row and the whole home in the next.
        testing::ProgramServiceHost host;
        host.user_folders.home = home.string();
        host.user_folders.downloads = downloads_folder.string();
        testing::initialised(service, host);
        auto result = fs_call(command, args);
        if (!result)
            return result.error().message;
        std::vector<std::string> names;
        for (const Json& entry : *result)
            names.push_back(entry["name"]);
        // A directory gives its entries in no fixed order, so they are sorted before being
        // compared as one string.
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : ",") + name;
        return text;
    };
    struct Case {
        std::string name;
        fs::path downloads;
        std::string command;
        Json args;
        std::string answer;
    };
    // An empty answer and a refusal are different results. A plain sub-folder may be listed but
    // shows nothing, while a hidden folder may not be listed at all. In the last row the refusal
    // names Project/.git and not Project, since it is the inner folder that the walk may not
    // touch.
    const Case cases[] = {
        {"Downloads", downloads, "read_dir", in_downloads(""),
            "dangling_out,existing.txt,link_out,secret_link,sub"},
        {"a sub-folder of Downloads", downloads, "read_dir", in_downloads("sub"), ""},
        {"Downloads at home", home, "read_dir", in_downloads(""), "Documents,Downloads,Project,visible.txt"},
        {"a sub-folder of Downloads at home", home, "read_dir", in_downloads("Documents"), ""},
        {"a hidden folder of Downloads at home", home, "read_dir", in_downloads(".ssh"),
            "forbidden path: " + (home / ".ssh").string()},
        {"a hidden folder below a sub-folder", home, "read_dir", in_downloads("Documents/.git"),
            "forbidden path: " + (home / "Documents/.git").string()},
        {"a sub-folder holding a hidden one, removed recursively", home, "remove",
            in_downloads("Project", {{"options", {{"baseDir", downloads_base}, {"recursive", true}}}}),
            "forbidden path: " + (home / "Project/.git").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answer(c.downloads, c.command, c.args), c.answer);
    }
    EXPECT_EQ(contents(home / "Project/.git/config"), "config");
}

TEST_F(FileService, RemovesOnlyWhatTheScopeAdmits)
{
    fs::create_directories(downloads / "empty");
    fs::create_directories(downloads / "full/deeper");
    std::ofstream(downloads / "full/deeper/kept.txt") << "kept";
    // Leads to Downloads itself, so a remove that looked only at the written path would not notice
    // which folder it was about to delete.
    fs::create_directory_symlink(downloads, root / "home/dl_link");
    const Json recursive = {{"recursive", true}};
    auto recursively = [](const std::string& name) {
        return in_downloads(name, {{"options", {{"baseDir", downloads_base}, {"recursive", true}}}});
    };
    struct Case {
        std::string name;
        Json args;
        bool admitted;
    };
    // The refused rows come first, while everything they could destroy is still there. "full" is
    // itself directly in Downloads, but what lies in it is not, so it must stay whole; "empty" has
    // nothing inside that could be refused. On a plain file the recursive option makes no
    // difference.
    const Case cases[] = {
        {"Downloads itself, recursively", recursively(""), false},
        {"Downloads by its absolute path", {{"path", downloads.string()}, {"options", recursive}}, false},
        {"Downloads through a link to it",
            {{"path", (root / "home/dl_link").string()}, {"options", recursive}}, false},
        {"Downloads, not recursively", {{"path", downloads.string()}}, false},
        {"a folder whose entries are outside the scope", recursively("full"), false},
        {"an empty folder, recursively", recursively("empty"), true},
        {"a file, recursively", recursively("existing.txt"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = fs_call("remove", c.args);
        EXPECT_EQ(answer.has_value(), c.admitted) << (answer ? answer->dump() : answer.error().message);
    }
    EXPECT_EQ(contents(downloads / "full/deeper/kept.txt"), "kept");
    EXPECT_TRUE(fs::exists(downloads / "sub"));
    EXPECT_FALSE(fs::exists(downloads / "empty"));
    EXPECT_FALSE(fs::exists(downloads / "existing.txt"));
}

// A link put at a path after its check must not lead the copy elsewhere: another thread keeps
// swapping a file in Downloads for a link to a file outside while copies run.
TEST_F(FileService, CopiesBetweenTheFilesThatWereChecked)
{
    std::ofstream(downloads / "source.txt") << "public";
    std::ofstream(downloads / "swapped.txt") << "public";
    struct Case {
        std::string name;
        std::string from;
        std::string to;
    };
    const Case cases[] = {
        {"the source swapped for a link to a secret", "swapped.txt", "copy.txt"},
        {"the target swapped for a link to a secret", "source.txt", "swapped.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written by this thread and read by the other, so it has to be atomic.
        std::atomic<bool> done = false;
        std::thread swapper([&] {
            const fs::path swapped = downloads / "swapped.txt";
            const fs::path staged = downloads / ".staged";
            for (bool link = true; !done; link = !link) {
                // Errors are dropped because the next round tries again; one failed swap does not
                // matter among so many.
                std::error_code ignored;
                if (link)
                    fs::create_symlink(outside / "secret.txt", staged, ignored);
                else
                    std::ofstream(staged) << "public";
                // The new file or link is prepared under another name and then renamed over the
                // old one, which replaces it in a single step. The path therefore does not go
                // missing in between, and the text is complete before it appears, since the
                // temporary stream closes at the end of its statement.
                fs::rename(staged, swapped, ignored);
            }
        });
        // The answers are ignored: whether a copy succeeds depends on what is at the path at that
        // moment. Only the files left afterwards are judged. Many rounds raise the chance that a
        // swap falls between the check and the open.
        for (int i = 0; i < 1000; ++i) {
            (void)fs_call("copy_file",
                {{"fromPath", c.from}, {"toPath", c.to},
                    {"options", {{"fromPathBaseDir", downloads_base}, {"toPathBaseDir", downloads_base}}}});
        }
        done = true;
        // The swapper uses done and the path names of this test, so it must have ended before they
        // go out of scope, and before the files are examined.
        swapper.join();
        EXPECT_EQ(contents(outside / "secret.txt"), "secret");
        // The file is missing if each copy was refused, which is acceptable. If it exists, it must
        // not hold the secret.
        if (fs::exists(downloads / "copy.txt")) {
            EXPECT_EQ(contents(downloads / "copy.txt"), "public");
        }
    }
}

// A command that would wait on a named pipe would hold the main thread until some other process
// opened the pipe's other end.
TEST_F(FileService, RefusesEverySpecialFileWithoutWaiting)
{
    testing::make_special_files(downloads);
    // Each name goes with a part of the expected message. The first three are refused for what
    // they are, the last two by the scope, so the wording tells the two checks apart.
    const std::pair<std::string, std::string> special_files[] = {
        {"pipe.txt", "it is a named pipe, not a regular file"},
        {"socket.txt", "it is a socket, not a regular file"},
        {"sub", "it is a folder, not a regular file"},
        {"zero.txt", "forbidden path"},
        {"stdin.txt", "forbidden path"},
    };
    const Json both_in_downloads = {{"fromPathBaseDir", downloads_base}, {"toPathBaseDir", downloads_base}};
    // Each entry builds its arguments from the special file's name, because the place for the name
    // differs. copy_file appears twice, with the special file as source and as target, and
    // write_file twice, for replacing and for appending.
    const std::pair<std::string, std::function<Json(const std::string&)>> commands[] = {
        {"read_file", [](const std::string& name) { return in_downloads(name); }},
        {"read_text_file", [](const std::string& name) { return in_downloads(name); }},
        {"read_text_file_lines", [](const std::string& name) { return in_downloads(name); }},
        {"create", [](const std::string& name) { return in_downloads(name); }},
        {"write_file",
            [](const std::string& name) {
                return in_downloads(name, {{"data", base64("x")}});
            }},
        {"write_text_file",
            [](const std::string& name) {
                return in_downloads(name, {{"data", "x"}});
            }},
        {"write_file",
            [](const std::string& name) {
                return in_downloads(name, {{"data", base64("x")}, {"options", {{"append", true}}}});
            }},
        {"truncate", [](const std::string& name) { return in_downloads(name); }},
        {"copy_file",
            [&](const std::string& name) {
                return Json{{"fromPath", name}, {"toPath", "copy.txt"}, {"options", both_in_downloads}};
            }},
        {"copy_file",
            [&](const std::string& name) {
                return Json{{"fromPath", "existing.txt"}, {"toPath", name}, {"options", both_in_downloads}};
            }},
    };
    for (const auto& [name, refusal] : special_files) {
        for (const auto& [command, args] : commands) {
            SCOPED_TRACE(command + " " + args(name).dump());
            auto result = testing::answer_without_waiting(
                downloads / name, [&] { return fs_call(command, args(name)); });
            // An answer is the wrong outcome here and carries no error to read, so the loop goes
            // on to the next command.
            if (result) {
                ADD_FAILURE() << "answered " << result->dump();
                continue;
            }
            EXPECT_NE(result.error().message.find(refusal), std::string::npos) << result.error().message;
        }
    }
    // A copy from a refused source must not have created its target, and existing.txt, the source
    // in the other copies, must be unchanged.
    EXPECT_FALSE(fs::exists(downloads / "copy.txt"));
    EXPECT_EQ(contents(downloads / "existing.txt"), "old contents");
    // Commands that only look at a path answer about a special file without opening it.
    for (const char* name : {"pipe.txt", "socket.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs_call("exists", in_downloads(name)).value_or(Json()), true);
        // Neither file is a folder, so there is nothing to list and the call must fail.
        EXPECT_FALSE(fs_call("read_dir", in_downloads(name)).has_value());
    }
}

// The service opens only real locations, checked a moment before: a link on the way, in any
// segment, is one put there since, and is not followed.
TEST_F(FileService, OpensNoFileThroughALink)
{
    // The same file opens by its real path, so the failures below are due to the links and not to
    // missing rights or a missing file.
    EXPECT_TRUE(FileHandle::open(outside / "secret.txt", O_RDONLY).has_value());
    // One path has the link in the middle and the other at the end; a check of the last segment
    // alone would miss the first.
    for (const fs::path& path : {downloads / "link_out/secret.txt", downloads / "secret_link"}) {
        SCOPED_TRACE(path.string());
        // The last set of flags would empty the target on opening, even without a write, which is
        // why the secret is read back afterwards.
        for (const int flags : {O_RDONLY, O_WRONLY, O_WRONLY | O_CREAT | O_TRUNC}) {
            EXPECT_FALSE(FileHandle::open(path, flags).has_value());
        }
    }
    EXPECT_EQ(contents(outside / "secret.txt"), "secret");
}

TEST_F(FileService, CopyingAFileOntoItselfKeepsIt)
{
    // A hard link is a second name for the same file, so comparing the two paths would not reveal
    // that source and target are one. Emptying the target before reading the source would then
    // lose the contents.
    fs::create_hard_link(downloads / "existing.txt", downloads / "same.txt");
    for (const char* to : {"existing.txt", "same.txt"}) {
        SCOPED_TRACE(to);
        auto answer = fs_call("copy_file",
            {{"fromPath", "existing.txt"}, {"toPath", to},
                {"options", {{"fromPathBaseDir", downloads_base}, {"toPathBaseDir", downloads_base}}}});
        EXPECT_FALSE(answer.has_value());
        EXPECT_EQ(contents(downloads / "existing.txt"), "old contents");
    }
}

TEST_F(FileService, ReadsLongLinesAcrossItsBuffer)
{
    // The line must come back in one piece however many reads it takes, and "short" must follow
    // with nothing lost or repeated at the join.
    const std::string long_line(200'000, 'x');
    std::ofstream(downloads / "long.txt") << long_line << "\nshort\n";
    auto reader = fs_call("read_text_file_lines", in_downloads("long.txt"));
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ(fs_call("read_text_file_lines_next", {{"rid", *reader}}).value_or(""), long_line);
    EXPECT_EQ(fs_call("read_text_file_lines_next", {{"rid", *reader}}).value_or(""), "short");
    // The file ends with a line feed, which closes "short" and does not start another, empty line.
    // A failed call would give "" here, which is not equal to null.
    EXPECT_EQ(fs_call("read_text_file_lines_next", {{"rid", *reader}}).value_or(""), Json());
}

TEST(Base64, RoundTripsAndRefusesDamagedText)
{
    // The lengths cover each kind of padding: one byte left over gives "==", two give "=", and
    // three fill a group. The last text has an explicit length because of its zero byte; its first
    // two bytes start with twelve set bits, which gives "//".
    const std::pair<std::string, std::string> pairs[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00z", 4), "//4Aeg=="}};
    for (const auto& [bytes, text] : pairs) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base64(bytes), text);
        auto decoded = base64_decode(text);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
    }
    // Padding is required and must be at the end, so "Zg" and "Zg=a" are both refused. A single
    // character, as in "Z===", carries only 6 bits, too few for a byte. Spaces and line feeds are
    // not skipped, and "-" belongs to the URL alphabet, not to this one.
    for (const char* damaged : {"Zg=", "Zg", "Z===", "====", "Zm9v\n", "Zm 9", "Zg=a", "Zm-v"}) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(base64_decode(damaged).has_value());
    }
}

} // namespace
} // namespace pirm
