/*
 * Collects a PDF in memory: cairo streams the file through Append into FBytes while the canvas
 * draws. NewPage ends a page, and Finish closes the surface before it takes the bytes. Cairo keeps
 * its first error, so Check after a page or at the end also catches failures of earlier drawing
 * calls.
 */
#include "platform/gtk/print/PdfDocument.h"

#include <cairo-pdf.h>

#include <stdexcept>

namespace corvane::platform::gtk {

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void Check(cairo_status_t status) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("The document could not be drawn: ") + cairo_status_to_string(status));
}

}  // namespace

TPdfDocument::TPdfDocument(const TPageGeometry& page, TPrintResolution resolution)
    : FSurface(cairo_pdf_surface_create_for_stream(Append, &FBytes, page.Width, page.Height)),
      FCairo(cairo_create(FSurface)) {
    // Origin and clip are set in points, so they must come before the scale to dots; at 300 dots
    // per inch one dot is 0.24 points, and a resolution of zero or less counts as 72.
    cairo_translate(FCairo, page.Left, page.Top);
    cairo_rectangle(FCairo, 0, 0, page.PrintableWidth(), page.PrintableHeight());
    cairo_clip(FCairo);
    cairo_scale(FCairo, 72.0 / (resolution.X > 0 ? resolution.X : 72), 72.0 / (resolution.Y > 0 ? resolution.Y : 72));
    FCanvas = std::make_unique<TCairoCanvas>(FCairo);
}

TPdfDocument::~TPdfDocument() {
    FCanvas.reset();
    cairo_destroy(FCairo);
    cairo_surface_destroy(FSurface);
}

void TPdfDocument::NewPage() {
    // The transformation and clip stay for the next page.
    cairo_show_page(FCairo);
    Check(cairo_status(FCairo));
}

std::string TPdfDocument::Finish(const std::string& title) {
    if (!title.empty()) cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    // Only finishing writes the rest of the file; taking FBytes earlier would lose its end.
    cairo_surface_finish(FSurface);
    Check(cairo_status(FCairo));
    Check(cairo_surface_status(FSurface));
    return std::move(FBytes);
}

}  // namespace corvane::platform::gtk
