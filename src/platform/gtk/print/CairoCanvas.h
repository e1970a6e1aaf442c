#pragma once

#include "platform/Printing.h"

#include <cairo.h>
#include <pango/pango.h>

#include <memory>

namespace corvane::platform::gtk {

// A print canvas on a cairo context: shapes with cairo, text with Pango
// (its markup is the formatted text), images through gdk-pixbuf. Text stays
// text in vector output.
class TCairoCanvas final : public IPrintCanvas {
public:
    // Draws on `cairo`, whose transformation and clip already place the
    // printable area; holds a reference to it.
    explicit TCairoCanvas(cairo_t* cairo);
    ~TCairoCanvas() override;
    TCairoCanvas(const TCairoCanvas&) = delete;
    TCairoCanvas& operator=(const TCairoCanvas&) = delete;

    void DrawText(TPrintPoint at, const std::string& markup, const TPrintFont& font) override;
    void DrawPolyline(const std::vector<TPrintPoint>& points, const TStroke& stroke) override;
    void DrawPolygon(const std::vector<TPrintPoint>& points, const TFill& fill, const TStroke& stroke) override;
    void DrawRoundRect(TPrintRect rect, double radius, const TFill& fill, const TStroke& stroke) override;
    void DrawEllipse(TPrintRect rect, const TFill& fill, const TStroke& stroke) override;
    void DrawArc(TPrintPoint centre, double radiusX, double radiusY, double startAngle, double sweepAngle,
                 const TFill& fill, const TStroke& stroke) override;
    std::unique_ptr<IPrintImage> LoadImage(std::string_view bytes) override;
    void DrawImage(const IPrintImage& image, TPrintRect source, TPrintRect target) override;

private:
    // Fills (when given) and strokes the current path, then clears it.
    void Paint(const TFill* fill, const TStroke& stroke);
    void Path(const std::vector<TPrintPoint>& points);

    cairo_t* FCairo;
    PangoContext* FPango;
};

}  // namespace corvane::platform::gtk
