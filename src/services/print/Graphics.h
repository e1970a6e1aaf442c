#pragma once

#include "platform/Printing.h"

#include <string>
#include <vector>

namespace corvane::services {

// The drawing surface of an open document: the current stroke, fill and font,
// and the drawing operations the printing messages ask for, on the job's
// canvas. Its state starts afresh with every document.
class TZylWynGraphics {
public:
    explicit TZylWynGraphics(platform::IPrintCanvas& canvas) : FCanvas(canvas) {}

    platform::TStroke& Stroke() { return FStroke; }
    platform::TFill& Fill() { return FFill; }
    platform::TPrintFont& Font() { return FFont; }

    // Formatted text, unwrapped, with its top-left corner at `at`.
    void DrawText(platform::TPrintPoint at, const std::string& text);
    void DrawLine(platform::TPrintPoint from, platform::TPrintPoint to);
    void DrawRectangle(platform::TPrintRect rect);
    void DrawRoundRectangle(platform::TPrintRect rect, double rounding);
    void DrawEllipse(platform::TPrintRect rect);
    void DrawArc(platform::TPrintPoint centre, double radiusX, double radiusY, double startAngle, double sweepAngle);
    void DrawPolygon(const std::vector<platform::TPrintPoint>& points);
    void DrawPolyline(const std::vector<platform::TPrintPoint>& points);

    // One image pixel is one unit at natural size.
    void DrawBitmap(const platform::IPrintImage& image, platform::TPrintPoint at);
    // The whole image, or its `source` part, fitted into `target`: scaled
    // with its aspect ratio kept and centred, never cropped.
    void DrawBitmap(const platform::IPrintImage& image, platform::TPrintRect target);
    void DrawBitmapPart(const platform::IPrintImage& image, platform::TPrintRect source, platform::TPrintRect target);

    platform::IPrintCanvas& Canvas() { return FCanvas; }

private:
    platform::IPrintCanvas& FCanvas;
    platform::TStroke FStroke;
    platform::TFill FFill;
    platform::TPrintFont FFont;
};

// The largest rectangle of `source`'s proportions inside `target`, centred.
// Empty when either has no area.
platform::TPrintRect FitRect(platform::TPrintRect source, platform::TPrintRect target);

}  // namespace corvane::services
