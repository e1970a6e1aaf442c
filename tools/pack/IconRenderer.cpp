/*
 * Recognizes application icons and renders them as square PNG files through gdk-pixbuf. IconFormat
 * tells PNG from SVG and rejects the rest, while WriteSquarePng loads, pads and saves one size per
 * call; neither depends on the other having run.
 */
#include "IconRenderer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <stdexcept>
#include <string_view>

namespace corvane::pack {

namespace {

// GLib may leave the error unset, and the sentence then ends with a full stop instead of a reason.
std::runtime_error PixbufError(const std::string& what, const GError* error) {
    return std::runtime_error(what + (error != nullptr ? std::string(": ") + error->message : std::string(".")));
}

}  // namespace

TIconFormat IconFormat(const std::filesystem::path& icon) {
    // The format is detected from the file's content. The library owns the returned format; only
    // the name copied from it is freed here.
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(icon.c_str(), nullptr, nullptr);
    if (format != nullptr) {
        g_autofree gchar* name = gdk_pixbuf_format_get_name(format);
        if (std::string_view(name) == "png") return TIconFormat::Png;
        if (std::string_view(name) == "svg") return TIconFormat::Svg;
    }
    throw std::runtime_error("The icon " + icon.string() + " is not a PNG or SVG image.");
}

void WriteSquarePng(const std::filesystem::path& icon, int size, const std::filesystem::path& out) {
    g_autoptr(GError) error = nullptr;
    // Vector images are drawn at the size; bitmaps are scaled to it.
    g_autoptr(GdkPixbuf) scaled = gdk_pixbuf_new_from_file_at_scale(icon.c_str(), size, size, TRUE, &error);
    if (scaled == nullptr) {
        throw PixbufError("Cannot read the icon " + icon.string(), error);
    }
    g_autoptr(GdkPixbuf) withAlpha = gdk_pixbuf_add_alpha(scaled, FALSE, 0, 0, 0);
    g_autoptr(GdkPixbuf) square = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
    if (withAlpha == nullptr || square == nullptr) {
        throw std::runtime_error("Out of memory scaling the icon " + icon.string() + ".");
    }
    // A new pixbuf holds uninitialized memory, so it is cleared to transparent black before the
    // copy.
    gdk_pixbuf_fill(square, 0);
    const int width = gdk_pixbuf_get_width(withAlpha);
    const int height = gdk_pixbuf_get_height(withAlpha);
    // A 200 by 100 icon at size 48 is scaled to 48 by 24 and lands at offset 0, 12. An odd
    // remainder leaves the extra pixel at the right or bottom.
    gdk_pixbuf_copy_area(withAlpha, 0, 0, width, height, square, (size - width) / 2, (size - height) / 2);
    if (!gdk_pixbuf_save(square, out.c_str(), "png", &error, nullptr)) {
        throw PixbufError("Cannot write " + out.string(), error);
    }
}

}  // namespace corvane::pack
