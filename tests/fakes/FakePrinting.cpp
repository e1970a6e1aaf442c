/*
 * Turns print jobs into records that a test can read. BeginJob adds a document to the service's
 * list and returns a job whose canvas appends one entry per drawing call to that same document.
 * Page breaks and the end of the job update it too. Shared ownership keeps the document readable
 * after the job and its canvas are gone.
 */
#include "fakes/FakePrinting.h"

#include <cstdio>
#include <stdexcept>

namespace corvane::fakes {

namespace {

using namespace platform;

class FakeImage final : public IPrintImage {
public:
    FakeImage(int width, int height) : FWidth(width), FHeight(height) {}
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }

private:
    int FWidth, FHeight;
};

class FakeCanvas final : public IPrintCanvas {
public:
    explicit FakeCanvas(std::shared_ptr<FakeDocument> document) : FDocument(std::move(document)) {}

    void DrawText(TPrintPoint at, const std::string& markup, const TPrintFont& font) override {
        FakeDrawing& drawing = Add("Text");
        drawing.Points = {at};
        drawing.Text = markup;
        drawing.Font = font;
    }
    void DrawPolyline(const std::vector<TPrintPoint>& points, const TStroke& stroke) override {
        FakeDrawing& drawing = Add("Polyline");
        drawing.Points = points;
        drawing.Stroke = stroke;
    }
    void DrawPolygon(const std::vector<TPrintPoint>& points, const TFill& fill, const TStroke& stroke) override {
        Shape("Polygon", fill, stroke).Points = points;
    }
    void DrawRoundRect(TPrintRect rect, double radius, const TFill& fill, const TStroke& stroke) override {
        FakeDrawing& drawing = Shape("RoundRect", fill, stroke);
        drawing.Rect = rect;
        // Numbers has no labels, so its meaning depends on Operation: one radius here, but four
        // values in fixed order for an arc.
        drawing.Numbers = {radius};
    }
    void DrawEllipse(TPrintRect rect, const TFill& fill, const TStroke& stroke) override {
        Shape("Ellipse", fill, stroke).Rect = rect;
    }
    void DrawArc(TPrintPoint centre, double radiusX, double radiusY, double startAngle, double sweepAngle,
                 const TFill& fill, const TStroke& stroke) override {
        FakeDrawing& drawing = Shape("Arc", fill, stroke);
        drawing.Points = {centre};
        drawing.Numbers = {radiusX, radiusY, startAngle, sweepAngle};
    }
    std::unique_ptr<IPrintImage> LoadImage(std::string_view bytes) override {
        int width = 0, height = 0;
        // Copied because sscanf needs a terminating null, which a string_view does not promise.
        const std::string text(bytes);
        // Both numbers must parse: "IMAGE 20x10" gives 2 and loads as 20 by 10, while "IMAGE 20"
        // gives 1 and throws. Text after the height is ignored, and the sizes are not
        // range-checked.
        if (std::sscanf(text.c_str(), "IMAGE %dx%d", &width, &height) != 2)
            throw std::runtime_error("The data is not an image.");
        return std::make_unique<FakeImage>(width, height);
    }
    void DrawImage(const IPrintImage& image, TPrintRect source, TPrintRect target) override {
        FakeDrawing& drawing = Add("Image");
        // Rebuilt from the size, since the image keeps no bytes: a 20 by 10 image is recorded as
        // "IMAGE 20x10".
        drawing.Text = "IMAGE " + std::to_string(image.Width()) + "x" + std::to_string(image.Height());
        drawing.Source = source;
        drawing.Rect = target;
    }

private:
    // Stamps the entry with the current page, so drawings made after one NewPage carry page 2.
    // Fields the caller leaves alone keep their defaults. The reference points into a vector and
    // is good only until the next Add, which may reallocate it.
    FakeDrawing& Add(const char* operation) {
        FakeDrawing& drawing = FDocument->Drawings.emplace_back();
        drawing.Operation = operation;
        drawing.Page = FDocument->Pages;
        return drawing;
    }
    FakeDrawing& Shape(const char* operation, const TFill& fill, const TStroke& stroke) {
        FakeDrawing& drawing = Add(operation);
        drawing.Fill = fill;
        drawing.Stroke = stroke;
        return drawing;
    }

    std::shared_ptr<FakeDocument> FDocument;
};

class FakeJob final : public IPrintJob {
public:
    // Job and canvas share one document, which is how a page counted by NewPage reaches the
    // drawings that follow.
    FakeJob(std::shared_ptr<FakeDocument> document, std::optional<std::string> endError)
        : FDocument(document), FCanvas(document), FEndError(std::move(endError)) {}

    IPrintCanvas& Canvas() override { return FCanvas; }
    void NewPage() override { ++FDocument->Pages; }
    void End(const std::string& title) override {
        // Thrown before anything is marked, so a failed job leaves its document listed with its
        // drawings, Ended false and no title.
        if (FEndError) throw std::runtime_error(*FEndError);
        FDocument->Ended = true;
        FDocument->Title = title;
    }

private:
    std::shared_ptr<FakeDocument> FDocument;
    FakeCanvas FCanvas;
    std::optional<std::string> FEndError;
};

}  // namespace

// Turning the paper swaps the two sides: with the default sizes, portrait is 4960 wide and any
// other orientation is 7016 wide.
double FakePrinting::PageWidth() { return Turned == TPrintOrientation::Portrait ? PortraitWidth : PortraitHeight; }

double FakePrinting::PageHeight() { return Turned == TPrintOrientation::Portrait ? PortraitHeight : PortraitWidth; }

std::unique_ptr<IPrintJob> FakePrinting::BeginJob() {
    // A job that fails to begin leaves no entry in Documents.
    if (BeginError) throw std::runtime_error(*BeginError);
    auto document = std::make_shared<FakeDocument>();
    // The name is copied now, so choosing another printer later does not alter this document.
    document->Printer = Active;
    Documents.push_back(document);
    // EndError is copied into the job as well; a test must set it before BeginJob for this job's
    // End to throw.
    return std::make_unique<FakeJob>(document, EndError);
}

}  // namespace corvane::fakes
