#pragma once

#include "services/command_table.h"
#include "services/fs/fs_scope.h"
#include "services/resources/resource_table.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pirm {

// A decoded image: rows top to bottom, four bytes a pixel (red, green, blue, alpha).
struct Image : Resource {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Turns an encoded image file (PNG, JPEG, ICO, ...) into pixels.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual Result<Image> decode(std::span<const std::uint8_t> bytes) = 0;
};

// Images the page holds as resources: made from pixels, from an encoded file's bytes, or from
// a file within the file scope; read back as pixels or size. Closed through "resources".
class ImageService : public CommandTable {
public:
    ImageService(ResourceTable& resources, ImageDecoder& decoder);
    // Takes the file scope from the permission manifest and the user's folders.
    Result<> init(const Json& config, ServiceHost& host) override;

private:
    Result<Json> keep(Image image);
    Result<Json> from_path(const Invocation& call);
    Result<std::shared_ptr<Image>> image_arg(const Invocation& call) const;

    ResourceTable& resources_;
    ImageDecoder& decoder_;
    std::optional<FsScope> files_;
};

} // namespace pirm
