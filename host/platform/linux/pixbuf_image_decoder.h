#pragma once

#include "services/image/image_service.h"

namespace pirm {

// Decodes the image formats GdkPixbuf knows (PNG, JPEG, ICO, ...).
class PixbufImageDecoder : public ImageDecoder {
public:
    Result<Image> decode(std::span<const std::uint8_t> bytes) override;
};

} // namespace pirm
