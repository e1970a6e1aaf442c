/*
 * Answers a page's printing messages by driving the shared printer object and the platform's
 * printing service. Drawing and document messages read their keys first, then run one step through
 * AnswerAfter, which turns an exception into an "Error" text in the reply. A drawing message that
 * lacks a required key is dropped without a reply. Printer choice, orientation and page size go
 * straight to the platform service and have no such guard. Each reply carries the id the handler
 * was called with, which lets one handler serve two messages.
 */
#include "services/print/PrintHandlers.h"

#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/Base64.h"
#include "json/PayloadGetters.h"
#include "platform/Printing.h"
#include "services/print/PrintSettings.h"
#include "services/print/Printer.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::services {

namespace {

using platform::TPrintPoint;
using platform::TPrintRect;

// Holds the function that supplies the document title. Being a local static, it is built on first
// use and stays empty until SetPrintTitleSource fills it, so callers test it before calling.
std::function<std::string()>& TitleSource() {
    static std::function<std::string()> source;
    return source;
}

// The same reply AnswerAfter gives on success, for handlers that do their work outside it.
void AnswerEmpty(bridge::TCorvaneConnector& connector, int messageId) {
    connector.SendWebMessage(messageId, json::Value::MakeObject());
}

// Runs one step of the printing job and answers empty, or with the reason it
// failed as "Error".
template <typename F>
void AnswerAfter(bridge::TCorvaneConnector& connector, int messageId, F&& step) {
    // The step runs to its end before this function returns, so the handlers' lambdas may capture
    // their local variables by reference.
    std::optional<std::string> error;
    try {
        step();
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    // Built and sent outside the try block, so an exception from sending is not reported as a
    // failure of the step. Only exceptions derived from std::exception become an "Error"; others
    // pass through to the caller.
    json::Value answer = json::Value::MakeObject();
    if (error) answer.add("Error", json::Value::String(std::move(*error)));
    connector.SendWebMessage(messageId, std::move(answer));
}

// Every key must be there for the message to count.
template <std::size_t N>
bool ReadSingles(const json::Value& data, const char* const (&keys)[N], float (&values)[N]) {
    // Stops at the first missing key, so after a false result the later values are still unset and
    // must not be used. N is deduced from both arrays, so a key list and a value array of
    // different lengths do not compile.
    for (std::size_t i = 0; i < N; ++i)
        if (!json::GetSingle(&data, keys[i], values[i])) return false;
    return true;
}

void BeginDoc(bridge::TCorvaneConnector& connector, int id, const json::Value&) {
    AnswerAfter(connector, id, [] { Printer().BeginDoc(); });
}

void EndDoc(bridge::TCorvaneConnector& connector, int id, const json::Value&) {
    // The title is asked for when the document ends, not when it begins, so it is the text current
    // at that moment. Without a source the title is empty. The source is called inside the step,
    // so its exceptions are answered as "Error" too.
    AnswerAfter(connector, id, [] { Printer().EndDoc(TitleSource() ? TitleSource()() : std::string()); });
}

void NewPage(bridge::TCorvaneConnector& connector, int id, const json::Value&) {
    AnswerAfter(connector, id, [] { Printer().NewPage(); });
}

void Text(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    float at[2];
    std::string text;
    if (!ReadSingles(data, {"X", "Y"}, at) || !json::GetText(&data, "Text", text)) return;
    // The values follow the order of the key list above: at[0] is "X" and at[1] is "Y". Reordering
    // the keys in any handler means reordering the indexes with them.
    AnswerAfter(connector, id, [&] { Printer().Graphics().DrawText({at[0], at[1]}, text); });
}

void Line(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    float v[4];
    if (!ReadSingles(data, {"FromX", "FromY", "ToX", "ToY"}, v)) return;
    AnswerAfter(connector, id, [&] { Printer().Graphics().DrawLine({v[0], v[1]}, {v[2], v[3]}); });
}

void Rectangle(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    float v[4];
    if (!ReadSingles(data, {"Left", "Top", "Width", "Height"}, v)) return;
    float rounding = 0;
    // The rounded form whenever the key is there, even with 0.
    const bool rounded = json::GetSingle(&data, "Rounding", rounding);
    AnswerAfter(connector, id, [&] {
        TZylWynGraphics& graphics = Printer().Graphics();
        const TPrintRect rect{v[0], v[1], v[2], v[3]};
        if (rounded)
            graphics.DrawRoundRectangle(rect, rounding);
        else
            graphics.DrawRectangle(rect);
    });
}

// "EndAngle" is the sweep, not where the arc ends.
void Arc(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    float v[5];
    if (!ReadSingles(data, {"X", "Y", "Radius", "StartAngle", "EndAngle"}, v)) return;
    // One radius serves both axes, so the page can only ask for circular arcs although the
    // graphics call takes two.
    AnswerAfter(connector, id, [&] { Printer().Graphics().DrawArc({v[0], v[1]}, v[2], v[2], v[3], v[4]); });
}

void Ellipse(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    float v[4];
    if (!ReadSingles(data, {"Left", "Top", "Width", "Height"}, v)) return;
    AnswerAfter(connector, id, [&] { Printer().Graphics().DrawEllipse({v[0], v[1], v[2], v[3]}); });
}

// A data URL or plain Base64 of an image file.
std::string ImageBytes(const std::string& text) {
    static constexpr std::string_view Marker = ";base64,";
    const std::size_t marker = text.find(Marker);
    // In "data:image/png;base64,iVBO" the marker is found at 14 and is 8 characters long, so
    // decoding starts at 22. Text without the marker is decoded whole. The views point into `text`
    // and copy nothing.
    return json::DecodeBase64(marker == std::string::npos ? std::string_view(text)
                                                           : std::string_view(text).substr(marker + Marker.size()));
}

void Image(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    float at[2];
    std::string text;
    if (!json::GetText(&data, "Image", text) || !ReadSingles(data, {"X", "Y"}, at)) return;
    float size[2], place[4];
    const bool sized = ReadSingles(data, {"Width", "Height"}, size);
    // The "S" keys count only together with "Width" and "Height". With a size missing, the image
    // is drawn at its natural size even if all four "S" keys are there; with one "S" key missing,
    // the first rectangle is the target.
    const bool placed = sized && ReadSingles(data, {"SX", "SY", "SWidth", "SHeight"}, place);
    AnswerAfter(connector, id, [&] {
        TZylWynGraphics& graphics = Printer().Graphics();
        // Decoding and loading happen inside the step, so an image that makes them throw is
        // answered with "Error". The image is released when the step ends, after it has been
        // drawn.
        const std::unique_ptr<platform::IPrintImage> image = graphics.Canvas().LoadImage(ImageBytes(text));
        // With the "S" keys the first rectangle picks the part of the image
        // and the "S" rectangle places it on the page.
        if (placed)
            graphics.DrawBitmapPart(*image, {at[0], at[1], size[0], size[1]}, {place[0], place[1], place[2], place[3]});
        else if (sized)
            graphics.DrawBitmap(*image, TPrintRect{at[0], at[1], size[0], size[1]});
        else
            graphics.DrawBitmap(*image, TPrintPoint{at[0], at[1]});
    });
}

// Nothing when one point lacks "x" or "y".
std::optional<std::vector<TPrintPoint>> ReadPath(const json::Value& path) {
    std::vector<TPrintPoint> points;
    points.reserve(path.items().size());
    for (const json::Value& element : path.items()) {
        float x = 0, y = 0;
        // One bad point discards the whole path, so a shape is never drawn with a corner left out.
        // An empty array gives an empty path, not nothing.
        if (!json::GetSingle(&element, "x", x) || !json::GetSingle(&element, "y", y)) return std::nullopt;
        points.push_back({x, y});
    }
    return points;
}

void Polygon(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    const json::Value* path = nullptr;
    // `path` points into the message data, which is still alive while the step runs.
    if (!json::GetArray(&data, "Path", path)) return;
    AnswerAfter(connector, id, [&] {
        TZylWynGraphics& graphics = Printer().Graphics();
        const std::optional<std::vector<TPrintPoint>> points = ReadPath(*path);
        // Leaves only the step, not the handler: a path with a bad point draws nothing, yet the
        // page still gets an empty reply without "Error".
        if (!points) return;
        // Registered for both the polygon and the polyline message; the id decides between the
        // closed, filled shape and the open line.
        if (id == bridge::NM_PRINT_POLYGON)
            graphics.DrawPolygon(*points);
        else
            graphics.DrawPolyline(*points);
    });
}

// A failure leaves the handler unanswered; keys applied before it stay.
void Settings(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    const json::Value* settings = nullptr;
    // The settings change the graphics state that later drawing messages use. A message without
    // "Settings" changes nothing and is still answered.
    if (json::GetAnyValue(&data, "Settings", settings)) ApplyDrawingSettings(Printer().Graphics(), *settings);
    AnswerEmpty(connector, id);
}

void Orientation(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    std::string orientation;
    json::GetText(&data, "Orientation", orientation);
    // The match is exact, including letter case. Any other text leaves the orientation as it is,
    // and the reply does not tell the page so.
    if (orientation == "portrait") platform::Printing().SetOrientation(platform::TPrintOrientation::Portrait);
    if (orientation == "landscape") platform::Printing().SetOrientation(platform::TPrintOrientation::Landscape);
    AnswerEmpty(connector, id);
}

// The first printer whose name contains the text; none keeps the active one.
// Either way the canvas then counts in points.
void ChoosePrinter(bridge::TCorvaneConnector& connector, int id, const json::Value& data) {
    platform::IPrinting& printing = platform::Printing();
    std::string device;
    if (json::GetText(&data, "Device", device)) {
        for (const std::string& name : printing.Printers()) {
            // Letter case counts, and the order of the list decides between several matches:
            // "Laser" picks "Office Laser" over "Laser 9" if it is listed first.
            if (name.find(device) != std::string::npos) {
                printing.SetActivePrinter(name);
                break;
            }
        }
    }
    // Stands outside the search so that it also runs when "Device" is missing or matches no
    // printer.
    printing.SetResolution({72, 72});
    AnswerEmpty(connector, id);
}

// Device units to points by the vertical resolution; halves go to the even
// neighbour (the default rounding mode).
json::Value Points(double deviceUnits) {
    const int resolution = platform::Printing().Resolution().Y;
    // At a resolution of 600, 5100 units become 5100 * 72 / 600 = 612 points. At 144, 5 units give
    // 2.5, which rounds to 2. A resolution of 0 is replaced by 72, which avoids the division by
    // zero and leaves the number unscaled.
    const double points = deviceUnits * 72 / (resolution != 0 ? resolution : 72);
    return json::Value::Number(static_cast<std::int64_t>(std::nearbyint(points)));
}

void PageWidth(bridge::TCorvaneConnector& connector, int id, const json::Value&) {
    json::Value answer = json::Value::MakeObject();
    answer.add("Width", Points(platform::Printing().PageWidth()));
    connector.SendWebMessage(id, std::move(answer));
}

void PageHeight(bridge::TCorvaneConnector& connector, int id, const json::Value&) {
    json::Value answer = json::Value::MakeObject();
    answer.add("Height", Points(platform::Printing().PageHeight()));
    connector.SendWebMessage(id, std::move(answer));
}

void ListPrinters(bridge::TCorvaneConnector& connector, int id, const json::Value&) {
    json::Value devices = json::Value::MakeArray();
    for (std::string& name : platform::Printing().Printers()) devices.push(json::Value::String(std::move(name)));
    json::Value answer = json::Value::MakeObject();
    answer.add("Devices", std::move(devices));
    connector.SendWebMessage(id, std::move(answer));
}

void CurrentPrinter(bridge::TCorvaneConnector& connector, int id, const json::Value&) {
    json::Value answer = json::Value::MakeObject();
    answer.add("Device", json::Value::String(platform::Printing().ActivePrinter()));
    connector.SendWebMessage(id, std::move(answer));
}

}  // namespace

// Ties each message id to its handler. Polygon appears twice because it tells its two messages
// apart by id.
void RegisterPrintHandlers() {
    bridge::RegisterHandler(bridge::NM_PRINT_BEGINDOC, BeginDoc);
    bridge::RegisterHandler(bridge::NM_PRINT_ENDDOC, EndDoc);
    bridge::RegisterHandler(bridge::NM_PRINT_TEXT, Text);
    bridge::RegisterHandler(bridge::NM_PRINT_LINE, Line);
    bridge::RegisterHandler(bridge::NM_PRINT_RECTANGLE, Rectangle);
    bridge::RegisterHandler(bridge::NM_PRINT_ARC, Arc);
    bridge::RegisterHandler(bridge::NM_PRINT_ELLIPSE, Ellipse);
    bridge::RegisterHandler(bridge::NM_PRINT_IMAGE, Image);
    bridge::RegisterHandler(bridge::NM_PRINT_POLYGON, Polygon);
    bridge::RegisterHandler(bridge::NM_PRINT_POLYLINE, Polygon);
    bridge::RegisterHandler(bridge::NM_PRINT_SETTINGS, Settings);
    bridge::RegisterHandler(bridge::NM_PRINT_NEWPAGE, NewPage);
    bridge::RegisterHandler(bridge::NM_PRINT_ORIENTATION, Orientation);
    bridge::RegisterHandler(bridge::NM_PRINT_SETPRINTER, ChoosePrinter);
    bridge::RegisterHandler(bridge::NM_PRINT_PAGEWIDTH, PageWidth);
    bridge::RegisterHandler(bridge::NM_PRINT_PAGEHEIGHT, PageHeight);
    bridge::RegisterHandler(bridge::NM_PRINT_PRINTERS, ListPrinters);
    bridge::RegisterHandler(bridge::NM_PRINT_GETPRINTER, CurrentPrinter);
}

// Replaces any earlier source. The function is kept and called at each later end of a document, so
// whatever it refers to must live until it is replaced.
void SetPrintTitleSource(std::function<std::string()> caption) { TitleSource() = std::move(caption); }

}  // namespace corvane::services
