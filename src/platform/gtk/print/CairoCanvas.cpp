/*
 * Draws text, shapes and images for printing on a cairo context. Each shape method first builds a
 * path in the context and then hands it to Paint, which fills it, strokes it and clears it. The
 * path is shared state: it has to be empty when a method starts, or cairo would join the new shape
 * to the old one. Text is laid out through one Pango context kept for the life of the canvas, and
 * images are decoded by LoadImage and later placed by DrawImage.
 */
#include "platform/gtk/print/CairoCanvas.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::platform::gtk {

namespace {

// Owns the reference to the pixbuf passed in and gives it back on destruction.
class TPixbufImage final : public IPrintImage {
public:
    explicit TPixbufImage(GdkPixbuf* pixbuf) : FPixbuf(pixbuf) {}
    ~TPixbufImage() override { g_object_unref(FPixbuf); }
    TPixbufImage(const TPixbufImage&) = delete;
    TPixbufImage& operator=(const TPixbufImage&) = delete;

    int Width() const override { return gdk_pixbuf_get_width(FPixbuf); }
    int Height() const override { return gdk_pixbuf_get_height(FPixbuf); }
    GdkPixbuf* Pixbuf() const { return FPixbuf; }

private:
    GdkPixbuf* FPixbuf;
};

void SetColor(cairo_t* cairo, TPrintColor color) {
    // Cairo counts colour channels from 0 to 1, so 255 becomes 1.0.
    cairo_set_source_rgb(cairo, color.R / 255.0, color.G / 255.0, color.B / 255.0);
}

void SetDashes(cairo_t* cairo, TStrokeKind kind, double width) {
    // The lengths grow with the pen: at width 2 a dash is 6 long and a dot and a gap 2 each, so
    // DashDot repeats 6, 2, 2, 2.
    const double dash = 3 * width, gap = width, dot = width;
    std::vector<double> pattern;
    switch (kind) {
    case TStrokeKind::Dash: pattern = {dash, gap}; break;
    case TStrokeKind::Dot: pattern = {dot, gap}; break;
    case TStrokeKind::DashDot: pattern = {dash, gap, dot, gap}; break;
    case TStrokeKind::DashDotDot: pattern = {dash, gap, dot, gap, dot, gap}; break;
    default: break;
    }
    // An empty pattern turns dashing off. It has to be set for solid lines too, or they would keep
    // the dashes of an earlier stroke.
    cairo_set_dash(cairo, pattern.data(), static_cast<int>(pattern.size()), 0);
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// An ellipse or elliptic arc drawn as a scaled unit circle; a zero radius
// would make the scale singular, so such a shape draws nothing.
bool EllipticPath(cairo_t* cairo, TPrintPoint centre, double radiusX, double radiusY, double from, double to,
                  bool negative) {
    if (radiusX == 0 || radiusY == 0) return false;
    cairo_save(cairo);
    cairo_translate(cairo, centre.X, centre.Y);
    cairo_scale(cairo, radiusX, radiusY);
    (negative ? cairo_arc_negative : cairo_arc)(cairo, 0, 0, 1, from, to);
    // Restoring brings back the old scale but keeps the path, so the outline is stroked with an
    // even width, not one stretched along with the circle.
    cairo_restore(cairo);
    return true;
}

// Gives the same area with sizes that are not negative: Left 100 and Width -40 become Left 60 and
// Width 40.
TPrintRect Normalized(TPrintRect rect) {
    if (rect.Width < 0) rect = {rect.Left + rect.Width, rect.Top, -rect.Width, rect.Height};
    if (rect.Height < 0) rect = {rect.Left, rect.Top + rect.Height, rect.Width, -rect.Height};
    return rect;
}

}  // namespace

// Takes its own reference to the cairo context, so the caller may drop its reference while the
// canvas is in use.
TCairoCanvas::TCairoCanvas(cairo_t* cairo) : FCairo(cairo_reference(cairo)), FPango(pango_cairo_create_context(cairo)) {
    // Font sizes count in canvas units, as everything else does.
    pango_cairo_context_set_resolution(FPango, 72);
    // Hinting fits glyphs and their advances to device pixels; without it, text keeps its
    // proportions and line widths at any scale.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(FPango, options);
    cairo_font_options_destroy(options);
}

TCairoCanvas::~TCairoCanvas() {
    g_object_unref(FPango);
    cairo_destroy(FCairo);
}

void TCairoCanvas::DrawText(TPrintPoint at, const std::string& markup, const TPrintFont& font) {
    PangoLayout* layout = pango_layout_new(FPango);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.Family.c_str());
    // Pango counts sizes in units of 1/PANGO_SCALE. A size of zero or less is raised to 1.
    pango_font_description_set_size(description, std::max(font.Size, 1) * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // Text that is not valid markup is printed as it stands.
    PangoAttrList* attributes = nullptr;
    char* text = nullptr;
    // On success the text comes back without its tags and the attributes separately, both to be
    // released here. On failure neither is set.
    if (pango_parse_markup(markup.c_str(), -1, 0, &attributes, &text, nullptr, nullptr)) {
        pango_layout_set_text(layout, text, -1);
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
        g_free(text);
    } else {
        pango_layout_set_text(layout, markup.c_str(), -1);
    }
    SetColor(FCairo, font.Color);
    // The point is the top left corner of the layout, not the baseline of its first line.
    cairo_move_to(FCairo, at.X, at.Y);
    pango_cairo_show_layout(FCairo, layout);
    // Drops the current point set above, from which the next shape would otherwise start with a
    // line.
    cairo_new_path(FCairo);
    g_object_unref(layout);
}

void TCairoCanvas::Path(const std::vector<TPrintPoint>& points) {
    // On an empty path the first cairo_line_to only moves to its point, so no separate start is
    // needed. An empty list adds nothing.
    for (const TPrintPoint& point : points) cairo_line_to(FCairo, point.X, point.Y);
}

void TCairoCanvas::DrawPolyline(const std::vector<TPrintPoint>& points, const TStroke& stroke) {
    Path(points);
    Paint(nullptr, stroke);
}

void TCairoCanvas::DrawPolygon(const std::vector<TPrintPoint>& points, const TFill& fill, const TStroke& stroke) {
    Path(points);
    cairo_close_path(FCairo);
    Paint(&fill, stroke);
}

void TCairoCanvas::DrawRoundRect(TPrintRect rect, double radius, const TFill& fill, const TStroke& stroke) {
    rect = Normalized(rect);
    // At most half the shorter side, where two corners meet: a 100 by 40 rectangle with radius 30
    // gets 20. A negative radius gives square corners.
    const double r = std::clamp(radius, 0.0, std::min(rect.Width, rect.Height) / 2);
    const double left = rect.Left, top = rect.Top, right = rect.Left + rect.Width, bottom = rect.Top + rect.Height;
    if (r == 0) {
        cairo_rectangle(FCairo, left, top, rect.Width, rect.Height);
    } else {
        const double quarter = std::numbers::pi / 2;
        // The arcs go clockwise from the top right corner, and cairo joins each to the end of the
        // one before with a straight line, which makes the sides.
        cairo_arc(FCairo, right - r, top + r, r, -quarter, 0);
        cairo_arc(FCairo, right - r, bottom - r, r, 0, quarter);
        cairo_arc(FCairo, left + r, bottom - r, r, quarter, 2 * quarter);
        cairo_arc(FCairo, left + r, top + r, r, 2 * quarter, 3 * quarter);
        cairo_close_path(FCairo);
    }
    Paint(&fill, stroke);
}

void TCairoCanvas::DrawEllipse(TPrintRect rect, const TFill& fill, const TStroke& stroke) {
    // A negative size needs no turning here: Left 100 and Width -40 give the centre 80 and the
    // radius -20, which only mirrors the circle and still covers 60 to 100.
    const TPrintPoint centre{rect.Left + rect.Width / 2, rect.Top + rect.Height / 2};
    if (!EllipticPath(FCairo, centre, rect.Width / 2, rect.Height / 2, 0, 2 * std::numbers::pi, false)) return;
    cairo_close_path(FCairo);
    Paint(&fill, stroke);
}

void TCairoCanvas::DrawArc(TPrintPoint centre, double radiusX, double radiusY, double startAngle, double sweepAngle,
                           const TFill& fill, const TStroke& stroke) {
    const double from = Radians(startAngle), to = Radians(startAngle + sweepAngle);
    // The direction follows the sign of the sweep. From 90 degrees with a sweep of -90 the arc
    // runs back to 0; cairo_arc would instead go forward through 270 degrees. The path stays open,
    // so a fill is bounded by the chord but the stroke leaves that out.
    if (EllipticPath(FCairo, centre, radiusX, radiusY, from, to, sweepAngle < 0)) Paint(&fill, stroke);
}

// The fill comes first, so the stroke lies on top of its edge. A null `fill` is for open lines,
// which are only stroked.
void TCairoCanvas::Paint(const TFill* fill, const TStroke& stroke) {
    if (fill && fill->Kind == TFillKind::Solid) {
        SetColor(FCairo, fill->Color);
        cairo_fill_preserve(FCairo);
    } else if (fill && fill->Kind == TFillKind::Gradient) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // The gradient spans the bounds of the path, so its two colours fall on the shape's own
        // edges, wherever it is on the page.
        cairo_fill_extents(FCairo, &x1, &y1, &x2, &y2);
        cairo_pattern_t* gradient = fill->Orientation == TGradientOrientation::Horizontal
                                        ? cairo_pattern_create_linear(x1, 0, x2, 0)
                                        : cairo_pattern_create_linear(0, y1, 0, y2);
        for (const auto& [offset, color] : {std::pair{0.0, fill->Color}, std::pair{1.0, fill->ColorTo}})
            cairo_pattern_add_color_stop_rgb(gradient, offset, color.R / 255.0, color.G / 255.0, color.B / 255.0);
        cairo_set_source(FCairo, gradient);
        // The context holds its own reference to the source, so this one can go before the fill.
        cairo_pattern_destroy(gradient);
        cairo_fill_preserve(FCairo);
    }
    if (stroke.Kind != TStrokeKind::None && stroke.Width > 0) {
        SetColor(FCairo, stroke.Color);
        cairo_set_line_width(FCairo, stroke.Width);
        SetDashes(FCairo, stroke.Kind, stroke.Width);
        cairo_stroke_preserve(FCairo);
    }
    // Both steps above keep the path, so it is cleared here, even when nothing was painted.
    cairo_new_path(FCairo);
}

std::unique_ptr<IPrintImage> TCairoCanvas::LoadImage(std::string_view bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                                 &error);
    // Closing is needed even after a failed write; its error then adds nothing.
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns the pixbuf it returns, so a reference is taken before the loader is
    // released; TPixbufImage takes that reference over.
    if (pixbuf) g_object_ref(pixbuf);
    g_object_unref(loader);
    if (!pixbuf) {
        std::string reason = "The data is not an image";
        reason += error ? std::string(": ") + error->message : std::string(".");
        // The message has been copied into `reason`, and after the throw nothing would free the
        // error.
        if (error) g_error_free(error);
        throw std::runtime_error(reason);
    }
    return std::make_unique<TPixbufImage>(pixbuf);
}

void TCairoCanvas::DrawImage(const IPrintImage& image, TPrintRect source, TPrintRect target) {
    // An empty source would mean a division by zero in the scale below; nothing is drawn for it or
    // for an empty target.
    if (source.Width <= 0 || source.Height <= 0 || target.Width <= 0 || target.Height <= 0) return;
    cairo_save(FCairo);
    cairo_rectangle(FCairo, target.Left, target.Top, target.Width, target.Height);
    // The whole pixbuf is painted below, and the clip cuts off what lies outside the target.
    cairo_clip(FCairo);
    cairo_translate(FCairo, target.Left, target.Top);
    cairo_scale(FCairo, target.Width / source.Width, target.Height / source.Height);
    // The cast needs an image made by LoadImage. With a source at (10, 20) of 50 by 50 and a
    // target of 100 by 100, the scale is 2 and the shift puts image pixel (10, 20) on the target's
    // top left corner.
    gdk_cairo_set_source_pixbuf(FCairo, static_cast<const TPixbufImage&>(image).Pixbuf(), -source.Left, -source.Top);
    cairo_paint(FCairo);
    cairo_restore(FCairo);
}

}  // namespace corvane::platform::gtk
