/*
 * Turns encoded image bytes held in memory into tightly packed RGBA in one pass through a
 * GdkPixbuf loader. The loader owns the picture it decodes, so the code makes a converted copy of
 * its own before releasing the loader, then moves that copy row by row into the Image. Each early
 * return first releases what is still held.
 */
#include "platform/linux/pixbuf_image_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <string>

namespace pirm {

Result<Image> PixbufImageDecoder::decode(std::span<const std::uint8_t> bytes)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
    // A loader is closed in any case; after a failed write its own failure says nothing new.
    bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
    // Both calls can succeed and still leave no picture, so the pixbuf is checked too; error is
    // then null and the fixed text is used.
    if (!written || !closed || gdk_pixbuf_loader_get_pixbuf(loader) == nullptr) {
        std::string message = error != nullptr ? error->message : "unsupported image format";
        g_clear_error(&error);
        g_object_unref(loader);
        return fail("cannot decode the image: " + message);
    }
    // Every image leaves here as 8-bit RGBA, whatever channels it had.
    GdkPixbuf* pixbuf = gdk_pixbuf_add_alpha(gdk_pixbuf_loader_get_pixbuf(loader), FALSE, 0, 0, 0);
    g_object_unref(loader);
    if (pixbuf == nullptr)
        return fail("cannot decode the image: unsupported pixel format");

    Image image;
    image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
    image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
    // GdkPixbuf may pad its rows: a width of 3 packs into 12 bytes, while the stride may be
    // larger, so one copy of the whole buffer could skew later rows.
    const std::size_t row = std::size_t(image.width) * 4;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    image.rgba.resize(row * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y)
        std::memcpy(image.rgba.data() + row * y, pixels + std::size_t(stride) * y, row);
    g_object_unref(pixbuf);
    return image;
}

} // namespace pirm
