/*
 * Checks how the "Settings" of message 97 turn into stroke, fill and font. Settings have no
 * visible answer of their own, so the tests draw afterwards and read the properties recorded with
 * each drawing. Unknown kind names are passed over, whereas a bad colour or number fails the
 * message, with a report on stderr and no answer to the page.
 */
#include "unit/print/PrintFixture.h"

#include "services/print/PrintSettings.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>

namespace corvane::test {
namespace {

using platform::TFillKind;
using platform::TGradientOrientation;
using platform::TPrintColor;
using platform::TStrokeKind;
using testing::ElementsAre;

TEST(HtmlColorTest, SixOrThreeHexDigits) {
    EXPECT_EQ(services::ParseHtmlColor("#1a2B3c"), (TPrintColor{0x1a, 0x2b, 0x3c}));
    // Each digit of the short form is doubled, so f, 8, 0 become ff, 88, 00.
    EXPECT_EQ(services::ParseHtmlColor("#f80"), (TPrintColor{0xff, 0x88, 0x00}));
    EXPECT_EQ(services::ParseHtmlColor("#000000"), (TPrintColor{0, 0, 0}));
    // The "#" is required, followed by exactly three or six hex digits. Lengths of 4, 5 and 7, a
    // stray letter and a space are all refused.
    for (const char* bad : {"", "#", "red", "123456", "#12345", "#1234567", "#12g", "# 12345", "#ffff", "rgb(1,2,3)"})
        EXPECT_THROW(services::ParseHtmlColor(bad), std::runtime_error) << bad;
}

class PrintSettingsTest : public PrintFixture {
protected:
    // Applies `settings` (JSON text) in a fresh document, then draws a
    // rectangle and a text and returns them.
    std::pair<fakes::FakeDrawing, fakes::FakeDrawing> DrawWith(const std::string& settings) {
        // A document per call means that nothing set by an earlier call carries over. It also
        // means the latest document must be read below, as a test may call this several times.
        Begin();
        Post(97, R"({"Settings": )" + settings + "}");
        Post(91, R"({"Left": 1, "Top": 2, "Width": 3, "Height": 4})");
        Post(89, R"({"X": 1, "Y": 2, "Text": "t"})");
        Post(88, "{}");
        const auto& drawings = Printing().Documents.back()->Drawings;
        // Settings add no drawing, so index 0 is the rectangle, which shows stroke and fill, and
        // index 1 is the text, which shows the font.
        return {drawings.at(0), drawings.at(1)};
    }
};

TEST_F(PrintSettingsTest, EveryKeySetsItsProperty) {
    // Width may be fractional, and "#abc" expands to aa, bb, cc.
    const auto [shape, text] = DrawWith(R"({"LineColor": "#102030", "LineWidth": 2.5, "LineKind": "dashdot",
        "FillColor": "#abc", "FillKind": "Gradient", "FillColorTo": "#000080", "FillOrientation": "horizontal",
        "FontSize": 18, "FontColor": "#ff0000", "FontFamily": "Serif"})");
    EXPECT_EQ(shape.Stroke.Color, (TPrintColor{0x10, 0x20, 0x30}));
    EXPECT_EQ(shape.Stroke.Width, 2.5);
    EXPECT_EQ(shape.Stroke.Kind, TStrokeKind::DashDot);
    EXPECT_EQ(shape.Fill.Color, (TPrintColor{0xaa, 0xbb, 0xcc}));
    EXPECT_EQ(shape.Fill.Kind, TFillKind::Gradient);
    EXPECT_EQ(shape.Fill.ColorTo, (TPrintColor{0, 0, 0x80}));
    EXPECT_EQ(shape.Fill.Orientation, TGradientOrientation::Horizontal);
    EXPECT_EQ(text.Font.Size, 18);
    EXPECT_EQ(text.Font.Color, (TPrintColor{0xff, 0, 0}));
    EXPECT_EQ(text.Font.Family, "Serif");
}

TEST_F(PrintSettingsTest, KindNamesInAnyCaseAndUnknownOnesChangeNothing) {
    // A row's expected values are the defaults (solid line, solid fill, vertical gradient) except
    // where it names a known kind. "texture", "dashed" and "diagonal" are unknown, so those
    // properties keep their default and the message does not fail.
    const struct {
        const char* settings;
        TStrokeKind stroke;
        TFillKind fill;
        TGradientOrientation orientation;
    } cases[] = {
        {R"({"LineKind": "dash"})", TStrokeKind::Dash, TFillKind::Solid, TGradientOrientation::Vertical},
        {R"({"LineKind": "DOT", "FillKind": "none"})", TStrokeKind::Dot, TFillKind::None, TGradientOrientation::Vertical},
        {R"({"LineKind": "DashDotDot"})", TStrokeKind::DashDotDot, TFillKind::Solid, TGradientOrientation::Vertical},
        {R"({"LineKind": "none", "FillKind": "texture"})", TStrokeKind::None, TFillKind::Solid,
         TGradientOrientation::Vertical},
        {R"({"LineKind": "dashed", "FillOrientation": "diagonal"})", TStrokeKind::Solid, TFillKind::Solid,
         TGradientOrientation::Vertical},
        {R"({"FillOrientation": "Horizontal"})", TStrokeKind::Solid, TFillKind::Solid,
         TGradientOrientation::Horizontal},
    };
    for (const auto& c : cases) {
        const fakes::FakeDrawing shape = DrawWith(c.settings).first;
        EXPECT_EQ(shape.Stroke.Kind, c.stroke) << c.settings;
        EXPECT_EQ(shape.Fill.Kind, c.fill) << c.settings;
        EXPECT_EQ(shape.Fill.Orientation, c.orientation) << c.settings;
    }
}

TEST_F(PrintSettingsTest, AMissingOrNonObjectSettingsIsStillAnswered) {
    Begin();
    // Nothing to apply is not an error: both a missing value and a number in place of the object
    // get the normal answer.
    Post(97, "{}");
    Post(97, R"({"Settings": 5})");
    EXPECT_THAT(Sent(), ElementsAre(Message(97, "{}"), Message(97, "{}")));
}

// Keys are applied in table order; the bad one stops the rest and nothing is answered.
TEST_F(PrintSettingsTest, ABadValueFailsTheMessageKeepingEarlierKeys) {
    // The order of the keys in the JSON does not count. In the first row "LineColor" is written
    // after the bad "FillColor", yet the line comes out green because line keys are applied first.
    // The last row fails on "FontSize", which must be a whole number, unlike "LineWidth".
    const struct {
        const char* settings;
        const char* reason;
    } cases[] = {
        {R"({"FontSize": 20, "LineWidth": 3, "FillColor": "red", "LineColor": "#00ff00"})", "\"red\" is not a colour"},
        {R"({"FontSize": 20, "LineWidth": 3, "FillColor": [1], "LineColor": "#00ff00"})", "\"FillColor\""},
        {R"({"FontSize": 20, "LineWidth": 3, "FillColor": "#12", "LineColor": "#00ff00"})", "\"#12\""},
        {R"({"LineWidth": 3, "LineColor": "#00ff00", "FillColor": "#ffffff", "FontSize": 2.5})", "\"FontSize\""},
    };
    for (const auto& c : cases) {
        Begin();
        testing::internal::CaptureStderr();
        Post(97, std::string(R"({"Settings": )") + c.settings + "}");
        EXPECT_THAT(testing::internal::GetCapturedStderr(), FailureReport(97, c.reason)) << c.settings;
        EXPECT_THAT(TakeSent(), testing::IsEmpty());
        // The document is still open after the failure, so a line can reveal which stroke settings
        // were kept.
        Post(90, R"({"FromX": 1, "FromY": 2, "ToX": 3, "ToY": 4})");
        Post(88, "{}");
        // Drops the answers to the line and the end, so that the next row starts with an empty
        // list.
        TakeSent();
        const platform::TStroke stroke = Printing().Documents.back()->Drawings.at(0).Stroke;
        EXPECT_EQ(stroke.Color, (TPrintColor{0, 0xff, 0})) << c.settings;
        EXPECT_EQ(stroke.Width, 3) << c.settings;
    }
}

TEST_F(PrintSettingsTest, AWrongKindOfWidthFails) {
    Begin();
    testing::internal::CaptureStderr();
    // A number is required here; text is reported under the name of the key rather than skipped
    // like an unknown kind.
    Post(97, R"({"Settings": {"LineWidth": "thick"}})");
    EXPECT_THAT(testing::internal::GetCapturedStderr(), FailureReport(97, "\"LineWidth\""));
    EXPECT_THAT(Sent(), testing::IsEmpty());
}

}  // namespace
}  // namespace corvane::test
