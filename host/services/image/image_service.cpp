/*
 * Keeps images as resources that the page names by id. Pixels given directly, the bytes of an
 * encoded file, or a file read through the file scope all end in keep(), which stores the Image
 * and answers its id; encoded input passes through the decoder first. "rgba" and "size" go the
 * other way, from id to image, through image_arg(). init() supplies the file scope, and from_path
 * refuses every path until it has run.
 */
#include "services/image/image_service.h"

#include "context/app_context.h"
#include "services/args.h"
#include "services/fs/file_handle.h"
#include "services/resources/resources_service.h"
#include "services/service_host.h"

#include <fcntl.h>
#include <utility>

namespace pirm {

// The table and the decoder are held by reference and have to outlive the service.
ImageService::ImageService(ResourceTable& resources, ImageDecoder& decoder)
    : CommandTable("image")
    , resources_(resources)
    , decoder_(decoder)
{
    add("new", [this](const Invocation& call) -> Result<Json> {
        auto rgba = bytes_arg(call.args, "rgba");
        auto width = integer_arg(call.args, "width");
        auto height = integer_arg(call.args, "height");
        if (!rgba)
            return tl::unexpected(rgba.error());
        if (!width)
            return tl::unexpected(width.error());
        if (!height)
            return tl::unexpected(height.error());
        // Signs are tested before the casts to unsigned, where -1 would become a huge size. The
        // byte count must then fit exactly at four bytes a pixel: a 2 by 3 image needs 24 bytes,
        // and 23 or 25 are refused.
        if (*width <= 0 || *height <= 0 || *width > UINT32_MAX || *height > UINT32_MAX
            || static_cast<std::uint64_t>(*width) * static_cast<std::uint64_t>(*height) * 4 != rgba->size())
            return fail("the pixels do not make a " + std::to_string(*width) + " by "
                + std::to_string(*height) + " RGBA image");
        Image image;
        image.width = static_cast<std::uint32_t>(*width);
        image.height = static_cast<std::uint32_t>(*height);
        image.rgba = std::move(*rgba);
        return keep(std::move(image));
    });
    add("from_bytes", [this](const Invocation& call) -> Result<Json> {
        auto bytes = bytes_arg(call.args, "bytes");
        if (!bytes)
            return tl::unexpected(bytes.error());
        // A decoder error passes through unchanged, and nothing is stored in that case.
        return decoder_.decode(*bytes).and_then([this](Image image) { return keep(std::move(image)); });
    });
    add("from_path", [this](const Invocation& call) { return from_path(call); });
    add("rgba", [this](const Invocation& call) {
        return image_arg(call).map([](const std::shared_ptr<Image>& image) { return Json(image->rgba); });
    });
    add("size", [this](const Invocation& call) {
        return image_arg(call).map([](const std::shared_ptr<Image>& image) {
            return Json{{"width", image->width}, {"height", image->height}};
        });
    });
}

Result<> ImageService::init(const Json&, ServiceHost& host)
{
    const Scope* scope = host.context().permissions.global_scope("fs");
    // As in the file service, a manifest without an "fs" scope leaves an empty one, so files_ is
    // set either way.
    files_.emplace(scope != nullptr ? *scope : Scope{}, host.folders());
    return {};
}

Result<Json> ImageService::keep(Image image)
{
    return Json(resources_.add(std::make_shared<Image>(std::move(image))));
}

// Reading a file is the file service's business: the path must lie within its scope, and the
// file is opened as the file service opens one, so a named pipe or a link put in place since
// the check is refused at once instead of holding the window's thread or leading elsewhere.
Result<Json> ImageService::from_path(const Invocation& call)
{
    auto path = string_arg(call.args, "path");
    if (!path)
        return tl::unexpected(path.error());
    if (!files_)
        return fail("forbidden path: " + *path);
    // The opened path is the one admit() answers, not the argument. Each step runs only after the
    // one before succeeded, so the page gets an id only for an image that was fully decoded.
    return files_->admit(*path)
        .and_then([](const std::filesystem::path& real) { return FileHandle::open(real, O_RDONLY); })
        .and_then([](FileHandle file) { return file.read_all(); })
        .and_then([this](const std::vector<std::uint8_t>& bytes) { return decoder_.decode(bytes); })
        .and_then([this](Image image) { return keep(std::move(image)); });
}

Result<std::shared_ptr<Image>> ImageService::image_arg(const Invocation& call) const
{
    auto rid = resource_id_arg(call.args);
    if (!rid)
        return tl::unexpected(rid.error());
    // The lookup asks for the base type so that two mistakes get two messages: an id that finds
    // nothing is invalid, while one that finds another kind of resource is not an image.
    auto resource = resources_.get<Resource>(*rid);
    if (!resource)
        return fail("resource id " + std::to_string(*rid) + " is invalid");
    auto image = std::dynamic_pointer_cast<Image>(resource);
    if (!image)
        return fail("resource id " + std::to_string(*rid) + " is not an image");
    return image;
}

} // namespace pirm
