/*
 * Copies a cairo image surface onto a fresh bitmap and streams that copy as PNG into a string in
 * memory, with an empty string standing for failure.
 */
#include "webview/gtk/PngSnapshot.h"

#include "platform/gtk/Handles.h"

#include <memory>

namespace corvane::webview {

namespace {

using TSurfacePtr = std::unique_ptr<cairo_surface_t, platform::gtk::TReleaser<cairo_surface_destroy>>;
using TContextPtr = std::unique_ptr<cairo_t, platform::gtk::TReleaser<cairo_destroy>>;

// Cairo hands over the PNG in pieces, so each call appends to the string behind `png`.
cairo_status_t AppendBytes(void* png, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(png)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string EncodePngSnapshot(cairo_surface_t* image) {
    if (cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) return {};
    const TSurfacePtr bitmap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(image),
                                                        cairo_image_surface_get_height(image)));
    {
        // The block ends the drawing context before the bitmap is read.
        const TContextPtr cr(cairo_create(bitmap.get()));
        cairo_set_source_surface(cr.get(), image, 0, 0);
        cairo_paint(cr.get());
    }
    std::string png;
    // A bitmap that could not be created also fails here; bytes already written are dropped.
    if (cairo_surface_write_to_png_stream(bitmap.get(), AppendBytes, &png) != CAIRO_STATUS_SUCCESS) return {};
    return png;
}

}  // namespace corvane::webview
