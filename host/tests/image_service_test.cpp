#include "services/image/image_service.h"
#include "services/resources/resources_service.h"

#include "tests/call_service.h"
#include "tests/fake_platform.h"
#include "tests/special_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace pirm {
namespace {

namespace fs = std::filesystem;
using testing::call;

// A raw image (see RawDecoder) of one colour.
void write_image(const fs::path& path, std::uint8_t width, std::uint8_t height)
{
    std::string bytes{static_cast<char>(width), static_cast<char>(height)};
    bytes.append(std::size_t(width) * height * 4, '\x7f');
    std::ofstream(path, std::ios::binary) << bytes;
}

// A home with Downloads (an image, a sub-folder, links in and out, special files) and a folder
// outside it with an image of another size; the service has the program's file scope.
class ImageFromPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(downloads / "sub");
        fs::create_directories(outside);
        write_image(downloads / "image.raw", 1, 1);
        write_image(downloads / ".hidden.raw", 1, 1);
        write_image(outside / "secret.raw", 3, 3);
        std::ofstream(downloads / "notes.txt") << "not an image";
        fs::create_symlink(downloads / "image.raw", downloads / "link_in.raw");
        fs::create_symlink(outside / "secret.raw", downloads / "link_out.raw");
        testing::make_special_files(downloads);
        host.user_folders.home = (root.path() / "home").string();
        host.user_folders.downloads = downloads.string();
        testing::initialised(images, host);
    }

    Result<Json> from_path(const fs::path& path)
    {
        return call(images, "from_path", {{"path", path.string()}});
    }

    testing::TempFolder root;
    fs::path downloads = root.path() / "home/Downloads";
    fs::path outside = root.path() / "outside";
    testing::ProgramServiceHost host;
    testing::RawDecoder decoder;
    ResourcesService resources;
    ImageService images{resources.table(), decoder};
};

// Every file is opened as the file service opens one: a special file is refused at once by its
// kind, whatever a link on the way pointed at is checked, and only a regular file is read.
TEST_F(ImageFromPath, ReadsOnlyRegularFilesWithinTheScopeWithoutWaiting)
{
    struct Case {
        std::string name;
        fs::path path;
        std::string answer; // the image's size, or the refusal
    };
    const Case cases[] = {
        {"an image in Downloads", downloads / "image.raw", R"({"width":1,"height":1})"},
        {"a link to an image in Downloads", downloads / "link_in.raw", R"({"width":1,"height":1})"},
        {"a named pipe", downloads / "pipe.txt",
            "cannot open " + (downloads / "pipe.txt").string() + ": it is a named pipe, not a regular file"},
        {"a socket", downloads / "socket.txt",
            "cannot open " + (downloads / "socket.txt").string() + ": it is a socket, not a regular file"},
        {"a folder", downloads / "sub",
            "cannot open " + (downloads / "sub").string() + ": it is a folder, not a regular file"},
        {"Downloads itself", downloads,
            "cannot open " + downloads.string() + ": it is a folder, not a regular file"},
        {"a link to a device", downloads / "zero.txt",
            "forbidden path: " + (downloads / "zero.txt").string()},
        {"a link to an image outside", downloads / "link_out.raw",
            "forbidden path: " + (downloads / "link_out.raw").string()},
        {"an image outside", outside / "secret.raw", "forbidden path: " + (outside / "secret.raw").string()},
        {"a hidden image", downloads / ".hidden.raw",
            "forbidden path: " + (downloads / ".hidden.raw").string()},
        {"a missing file", downloads / "missing.raw",
            "failed to open " + (downloads / "missing.raw").string() + ": No such file or directory"},
        {"a file that is no image", downloads / "notes.txt", "unsupported image format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = testing::answer_without_waiting(c.path, [&] { return from_path(c.path); });
        if (answer)
            answer = call(images, "size", {{"rid", *answer}});
        EXPECT_EQ(answer ? answer->dump() : answer.error().message, c.answer);
    }
}

// A link put at the path after its check must not lead the read elsewhere: another thread keeps
// swapping an image in Downloads for a link to an image outside while images are read, until it
// has swapped them a few thousand times and a good many images were read.
TEST_F(ImageFromPath, ReadsTheFileThatWasChecked)
{
    std::atomic<bool> done = false;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
        const fs::path staged = downloads / ".staged";
        for (bool link = true; !done; link = !link, ++swaps) {
            std::error_code ignored;
            if (link)
                fs::create_symlink(outside / "secret.raw", staged, ignored);
            else
                write_image(staged, 1, 1);
            fs::rename(staged, downloads / "swapped.raw", ignored);
        }
    });
    int read = 0;
    int secrets = 0;
    while (swaps < 2000 || read < 100) {
        auto rid = from_path(downloads / "swapped.raw");
        if (!rid)
            continue;
        ++read;
        if (call(images, "size", {{"rid", *rid}}).value_or(Json()) != Json{{"width", 1}, {"height", 1}})
            ++secrets;
    }
    done = true;
    swapper.join();
    EXPECT_EQ(secrets, 0) << "images read through a link to a file outside, of " << read;
}

} // namespace
} // namespace pirm
