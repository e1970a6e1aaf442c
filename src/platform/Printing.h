#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform {

// Drawing on a print canvas. Coordinates are canvas units, x to the right and
// y downwards from the printable area's top-left corner.

struct TPrintColor {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const TPrintColor&, const TPrintColor&) = default;
};

enum class TStrokeKind { None, Solid, Dash, Dot, DashDot, DashDotDot };
enum class TFillKind { None, Solid, Gradient };
enum class TGradientOrientation { Horizontal, Vertical };

struct TStroke {
    TPrintColor Color{};
    double Width = 1;
    TStrokeKind Kind = TStrokeKind::Solid;
};

// A gradient runs from Color to ColorTo across the shape's bounds.
struct TFill {
    TPrintColor Color{255, 255, 255};
    TPrintColor ColorTo{255, 255, 255};
    TFillKind Kind = TFillKind::Solid;
    TGradientOrientation Orientation = TGradientOrientation::Vertical;
};

struct TPrintFont {
    std::string Family = "Sans";
    int Size = 12;  // in canvas units
    TPrintColor Color{};
};

struct TPrintPoint {
    double X = 0, Y = 0;
    friend bool operator==(const TPrintPoint&, const TPrintPoint&) = default;
};

struct TPrintRect {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TPrintRect&, const TPrintRect&) = default;
};

// A decoded picture; its size is in pixels.
class IPrintImage {
public:
    virtual ~IPrintImage() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// The page of an open print job. Every shape is filled first (closed shapes
// only), then outlined; a kind None skips that step. Drawing outside the
// page is clipped.
class IPrintCanvas {
public:
    virtual ~IPrintCanvas() = default;

    // `markup` is formatted text; text that is not valid markup is drawn as
    // it stands. Its layout's top-left corner sits at `at`.
    virtual void DrawText(TPrintPoint at, const std::string& markup, const TPrintFont& font) = 0;
    // A polyline is open and never filled; a polygon is closed.
    virtual void DrawPolyline(const std::vector<TPrintPoint>& points, const TStroke& stroke) = 0;
    virtual void DrawPolygon(const std::vector<TPrintPoint>& points, const TFill& fill, const TStroke& stroke) = 0;
    // `radius` rounds every corner; 0 gives sharp corners.
    virtual void DrawRoundRect(TPrintRect rect, double radius, const TFill& fill, const TStroke& stroke) = 0;
    virtual void DrawEllipse(TPrintRect rect, const TFill& fill, const TStroke& stroke) = 0;
    // Angles in degrees, clockwise from the positive x axis; a negative sweep
    // runs counter-clockwise. The fill closes the arc with its chord.
    virtual void DrawArc(TPrintPoint centre, double radiusX, double radiusY, double startAngle, double sweepAngle,
                         const TFill& fill, const TStroke& stroke) = 0;

    // Decodes an image file in any format the platform reads; throws
    // std::runtime_error when the bytes are not one.
    virtual std::unique_ptr<IPrintImage> LoadImage(std::string_view bytes) = 0;
    // Draws the `source` part (pixels) of the image stretched onto `target`.
    virtual void DrawImage(const IPrintImage& image, TPrintRect source, TPrintRect target) = 0;
};

// One document being printed, from its start to its end.
class IPrintJob {
public:
    virtual ~IPrintJob() = default;

    // The current page; valid until the job is released.
    virtual IPrintCanvas& Canvas() = 0;
    // Finishes the current page and starts the next one.
    virtual void NewPage() = 0;
    // Finishes the document and hands it to the printer under `title`;
    // returns once the printer has taken it. Throws std::runtime_error with
    // the reason when it could not. A job released before End prints nothing.
    virtual void End(const std::string& title) = 0;
};

enum class TPrintOrientation { Portrait, Landscape };

struct TPrintResolution {
    int X = 0, Y = 0;  // dots per inch; 0 when the printer reports none
};

// The printers of the session and the active one among them. Main thread only.
// Printer choice, orientation and resolution persist between jobs.
class IPrinting {
public:
    virtual ~IPrinting() = default;

    // Every printer's name, in a stable order.
    virtual std::vector<std::string> Printers() = 0;
    virtual std::string ActivePrinter() = 0;
    // `name` is one of Printers().
    virtual void SetActivePrinter(const std::string& name) = 0;

    virtual void SetResolution(TPrintResolution resolution) = 0;
    virtual TPrintResolution Resolution() = 0;
    virtual void SetOrientation(TPrintOrientation orientation) = 0;
    virtual TPrintOrientation Orientation() = 0;
    // The printable area in device units (dots of the resolution), with the
    // orientation applied.
    virtual double PageWidth() = 0;
    virtual double PageHeight() = 0;

    // Starts a job on the active printer; throws std::runtime_error when none
    // can start.
    virtual std::unique_ptr<IPrintJob> BeginJob() = 0;
};

// The installed printing service (platform/Platform.h); throws
// std::logic_error when none is.
IPrinting& Printing();

}  // namespace corvane::platform
