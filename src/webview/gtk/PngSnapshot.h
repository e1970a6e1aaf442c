#pragma once

#include <cairo.h>

#include <string>

namespace corvane::webview {

// The PNG bytes of a snapshot image, drawn at full opacity into an RGBA
// bitmap of its size; empty when `image` is not an image surface.
std::string EncodePngSnapshot(cairo_surface_t* image);

}  // namespace corvane::webview
