/*
 * Turns drawing requests into calls on the job's canvas, adding the stroke, fill or font held at
 * that moment, so a style change affects only what is drawn after it. Images placed in a rectangle
 * go through FitRect first, while those placed at a point keep their pixel size.
 */
#include "services/print/Graphics.h"

#include <algorithm>

namespace corvane::services {

using platform::TPrintPoint;
using platform::TPrintRect;

void TZylWynGraphics::DrawText(TPrintPoint at, const std::string& text) { FCanvas.DrawText(at, text, FFont); }

// Drawn as an open path of two points, so the current fill plays no part.
void TZylWynGraphics::DrawLine(TPrintPoint from, TPrintPoint to) { FCanvas.DrawPolyline({from, to}, FStroke); }

void TZylWynGraphics::DrawRectangle(TPrintRect rect) { FCanvas.DrawRoundRect(rect, 0, FFill, FStroke); }

void TZylWynGraphics::DrawRoundRectangle(TPrintRect rect, double rounding) {
    FCanvas.DrawRoundRect(rect, rounding, FFill, FStroke);
}

void TZylWynGraphics::DrawEllipse(TPrintRect rect) { FCanvas.DrawEllipse(rect, FFill, FStroke); }

void TZylWynGraphics::DrawArc(TPrintPoint centre, double radiusX, double radiusY, double startAngle,
                              double sweepAngle) {
    FCanvas.DrawArc(centre, radiusX, radiusY, startAngle, sweepAngle, FFill, FStroke);
}

void TZylWynGraphics::DrawPolygon(const std::vector<TPrintPoint>& points) {
    FCanvas.DrawPolygon(points, FFill, FStroke);
}

void TZylWynGraphics::DrawPolyline(const std::vector<TPrintPoint>& points) { FCanvas.DrawPolyline(points, FStroke); }

void TZylWynGraphics::DrawBitmap(const platform::IPrintImage& image, TPrintPoint at) {
    const TPrintRect whole{0, 0, double(image.Width()), double(image.Height())};
    FCanvas.DrawImage(image, whole, {at.X, at.Y, whole.Width, whole.Height});
}

void TZylWynGraphics::DrawBitmap(const platform::IPrintImage& image, TPrintRect target) {
    DrawBitmapPart(image, {0, 0, double(image.Width()), double(image.Height())}, target);
}

void TZylWynGraphics::DrawBitmapPart(const platform::IPrintImage& image, TPrintRect source, TPrintRect target) {
    const TPrintRect placed = FitRect(source, target);
    // An image or target without area comes back from FitRect as an empty rectangle, and then
    // nothing is drawn.
    if (placed.Width > 0 && placed.Height > 0) FCanvas.DrawImage(image, source, placed);
}

// The smaller of the two ratios lets both sides fit, and the leftover space is split evenly. A 200
// x 100 source in a 100 x 100 target at (0, 0) gets scale 0.5 and lands at (0, 25) as 100 x 50.
TPrintRect FitRect(TPrintRect source, TPrintRect target) {
    // Also keeps the divisions below away from zero.
    if (source.Width <= 0 || source.Height <= 0 || target.Width <= 0 || target.Height <= 0)
        return {target.Left, target.Top, 0, 0};
    const double scale = std::min(target.Width / source.Width, target.Height / source.Height);
    const double width = source.Width * scale, height = source.Height * scale;
    return {target.Left + (target.Width - width) / 2, target.Top + (target.Height - height) / 2, width, height};
}

}  // namespace corvane::services
