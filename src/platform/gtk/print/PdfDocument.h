#pragma once

#include "platform/Printing.h"
#include "platform/gtk/print/CairoCanvas.h"
#include "platform/gtk/print/PageGeometry.h"

#include <cairo.h>

#include <memory>
#include <string>

namespace corvane::platform::gtk {

// A PDF being drawn, page after page, into memory. Its canvas starts at the
// printable area's corner, clips to that area and counts in dots of
// `resolution`.
class TPdfDocument {
public:
    TPdfDocument(const TPageGeometry& page, TPrintResolution resolution);
    ~TPdfDocument();
    TPdfDocument(const TPdfDocument&) = delete;
    TPdfDocument& operator=(const TPdfDocument&) = delete;

    IPrintCanvas& Canvas() { return *FCanvas; }
    void NewPage();
    // Ends the last page and returns the whole file; throws
    // std::runtime_error when cairo failed on the way.
    std::string Finish(const std::string& title);

private:
    std::string FBytes;
    cairo_surface_t* FSurface;
    cairo_t* FCairo;
    std::unique_ptr<TCairoCanvas> FCanvas;
};

}  // namespace corvane::platform::gtk
