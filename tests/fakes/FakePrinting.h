#pragma once

#include "platform/Printing.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::fakes {

// One drawing call as the canvas received it.
struct FakeDrawing {
    std::string Operation;  // Text, Polyline, Polygon, RoundRect, Ellipse, Arc, Image
    int Page = 1;
    std::vector<platform::TPrintPoint> Points;  // Text: its corner; Arc: its centre
    platform::TPrintRect Rect{};                // RoundRect, Ellipse; Image: where it lands
    platform::TPrintRect Source{};              // Image: the part of it drawn
    std::vector<double> Numbers;                // RoundRect: radius; Arc: radii, start, sweep
    std::string Text;                           // Text; Image: what its bytes said
    platform::TStroke Stroke{};
    platform::TFill Fill{};
    platform::TPrintFont Font{};
};

// A document printed on the fake, as it stands.
struct FakeDocument {
    std::string Printer;
    std::vector<FakeDrawing> Drawings;
    int Pages = 1;
    bool Ended = false;
    std::string Title;
};

// A printing service that records every document. Its images are the bytes
// "IMAGE <width>x<height>"; other bytes are not an image.
class FakePrinting : public platform::IPrinting {
public:
    std::vector<std::string> Printers() override { return Names; }
    std::string ActivePrinter() override { return Active; }
    void SetActivePrinter(const std::string& name) override { Active = name; }
    void SetResolution(platform::TPrintResolution resolution) override { Dpi = resolution; }
    platform::TPrintResolution Resolution() override { return Dpi; }
    void SetOrientation(platform::TPrintOrientation orientation) override { Turned = orientation; }
    platform::TPrintOrientation Orientation() override { return Turned; }
    double PageWidth() override;
    double PageHeight() override;
    std::unique_ptr<platform::IPrintJob> BeginJob() override;

    std::vector<std::string> Names{"Office Laser", "Label Writer", "Save as PDF"};
    std::string Active = "Office Laser";
    platform::TPrintResolution Dpi{600, 600};
    platform::TPrintOrientation Turned = platform::TPrintOrientation::Portrait;
    double PortraitWidth = 4960, PortraitHeight = 7016;  // device units
    std::optional<std::string> BeginError, EndError;     // thrown when set
    std::vector<std::shared_ptr<FakeDocument>> Documents;
};

}  // namespace corvane::fakes
