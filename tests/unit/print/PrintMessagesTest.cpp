/*
 * Sends print messages from a page and compares both the answers and what the recording fake
 * printer received. Message 87 opens a document, 88 ends it, 89 to 96 draw, 97 changes settings
 * and 98 starts a page; these need an open document. Messages 99 to 104 deal with the printer and
 * its page and work without one. Failures take three forms that the tests keep apart: an answer
 * with "Error", a report on stderr without an answer, and plain silence.
 */
#include "unit/print/PrintFixture.h"

#include "services/print/PrintHandlers.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace corvane::test {
namespace {

using platform::TPrintPoint;
using platform::TPrintRect;
using testing::ElementsAre;
using testing::IsEmpty;

class PrintMessagesTest : public PrintFixture {};

TEST_F(PrintMessagesTest, ADocumentWithTextAnswersEachStepAndPrintsOnePage) {
    // The source is asked for the title of the new document, so it has to be set before message
    // 87.
    services::SetPrintTitleSource([] { return std::string("Invoices"); });
    Post(87, "{}");
    Post(89, R"({"X": 10, "Y": 20, "Text": "Hello"})");
    Post(88, "{}");
    // The source is shared beyond this test. It is reset before the assertions because a failing
    // ASSERT returns early and would leave it set for later tests.
    services::SetPrintTitleSource({});
    EXPECT_THAT(Sent(), ElementsAre(Message(87, "{}"), Message(89, "{}"), Message(88, "{}")));
    const fakes::FakeDocument& document = Document();
    EXPECT_TRUE(document.Ended);
    EXPECT_EQ(document.Title, "Invoices");
    EXPECT_EQ(document.Printer, "Office Laser");
    EXPECT_EQ(document.Pages, 1);
    ASSERT_EQ(document.Drawings.size(), 1u);
    EXPECT_EQ(document.Drawings[0].Operation, "Text");
    EXPECT_THAT(document.Drawings[0].Points, ElementsAre(TPrintPoint{10, 20}));
    EXPECT_EQ(document.Drawings[0].Text, "Hello");
}

TEST_F(PrintMessagesTest, DrawingWithoutADocumentAnswersError) {
    // All requests here are complete, so the missing document is the sole cause of the error.
    const std::vector<std::pair<int, std::string>> requests = {
        {88, "{}"},
        {89, R"({"X": 1, "Y": 2, "Text": "a"})"},
        {90, R"({"FromX": 1, "FromY": 2, "ToX": 3, "ToY": 4})"},
        {91, R"({"Left": 1, "Top": 2, "Width": 3, "Height": 4})"},
        {92, R"({"X": 1, "Y": 2, "Radius": 3, "StartAngle": 0, "EndAngle": 90})"},
        {93, R"({"Left": 1, "Top": 2, "Width": 3, "Height": 4})"},
        {94, R"({"Image": ")" + FakeImage(2, 2) + R"(", "X": 1, "Y": 2})"},
        {95, R"({"Path": [{"x": 1, "y": 2}]})"},
        {96, R"({"Path": [{"x": 1, "y": 2}]})"},
        {98, "{}"},
    };
    // Taking the sent messages each time leaves exactly one answer to compare per request.
    for (const auto& [id, data] : requests) {
        Post(id, data);
        EXPECT_THAT(TakeSent(), ElementsAre(Message(id, R"({"Error":"Printing is not in progress."})"))) << id;
    }
    EXPECT_THAT(Printing().Documents, IsEmpty());
}

TEST_F(PrintMessagesTest, SettingsWithoutADocumentLeaveTheHandlerUnanswered) {
    // Settings behave unlike the drawing messages: the failure goes to stderr and the page hears
    // nothing. Capturing has to start before the message is posted.
    testing::internal::CaptureStderr();
    Post(97, R"({"Settings": {"LineWidth": 2}})");
    EXPECT_THAT(testing::internal::GetCapturedStderr(), FailureReport(97, "Printing is not in progress."));
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(PrintMessagesTest, AMessageLackingARequiredKeyIsIgnored) {
    Begin();
    // The document is open, so only the message content can stop these. Most rows lack a key, the
    // 95 row offers "Points" where "Path" is needed, and the last has text where "X" must be a
    // number; a wrong kind counts as missing.
    const std::vector<std::pair<int, std::string>> requests = {
        {89, R"({"X": 1, "Y": 2})"},
        {90, R"({"FromX": 1, "FromY": 2, "ToX": 3})"},
        {91, R"({"Left": 1, "Top": 2, "Width": 3})"},
        {92, R"({"X": 1, "Y": 2, "Radius": 3, "StartAngle": 0})"},
        {93, R"({"Top": 2, "Width": 3, "Height": 4})"},
        {94, R"({"X": 1, "Y": 2})"},
        {95, R"({"Points": []})"},
        {96, R"({})"},
        {89, R"({"X": "left", "Y": 2, "Text": "a"})"},
    };
    for (const auto& [id, data] : requests) Post(id, data);
    EXPECT_THAT(Sent(), IsEmpty());
    EXPECT_THAT(Document().Drawings, IsEmpty());
}

TEST_F(PrintMessagesTest, APathPointLackingACoordinateDrawsNothingButIsAnswered) {
    Begin();
    // One bad point drops the whole path; the two good points around it are not joined up. The
    // next message shows that "X" and "Y" do not stand in for "x" and "y".
    Post(95, R"({"Path": [{"x": 1, "y": 2}, {"x": 3}, {"x": 5, "y": 6}]})");
    Post(96, R"({"Path": [{"x": 1, "y": 2}, {"X": 3, "Y": 4}]})");
    EXPECT_THAT(Sent(), ElementsAre(Message(95, "{}"), Message(96, "{}")));
    EXPECT_THAT(Document().Drawings, IsEmpty());
}

TEST_F(PrintMessagesTest, ShapesReachTheCanvasWithTheirGeometry) {
    Begin();
    Post(90, R"({"FromX": 1, "FromY": 2, "ToX": 30, "ToY": 40})");
    Post(91, R"({"Left": 10, "Top": 20, "Width": 30, "Height": 40})");
    // An explicit rounding of 0 must give the same drawing as leaving the key out, which is the
    // message before.
    Post(91, R"({"Left": 10, "Top": 20, "Width": 30, "Height": 40, "Rounding": 0})");
    Post(91, R"({"Left": 10, "Top": 20, "Width": 30, "Height": 40, "Rounding": 5})");
    Post(92, R"({"X": 50, "Y": 60, "Radius": 25, "StartAngle": 0, "EndAngle": 90})");
    Post(93, R"({"Left": 5, "Top": 6, "Width": 7, "Height": 8})");
    Post(95, R"({"Path": [{"x": 0, "y": 0}, {"x": 10, "y": 0}, {"x": 5, "y": 8.5}]})");
    Post(96, R"({"Path": [{"x": 0, "y": 0}, {"x": 10, "y": 0}, {"x": 5, "y": 8.5}]})");
    const auto& d = Document().Drawings;
    // One drawing per message, so the indexes below follow the order of the posts.
    ASSERT_EQ(d.size(), 8u);
    // A line has no operation of its own; it arrives as a polyline of two points.
    EXPECT_EQ(d[0].Operation, "Polyline");
    EXPECT_THAT(d[0].Points, ElementsAre(TPrintPoint{1, 2}, TPrintPoint{30, 40}));
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(d[i].Operation, "RoundRect");
        EXPECT_EQ(d[i].Rect, (TPrintRect{10, 20, 30, 40}));
    }
    EXPECT_THAT(d[1].Numbers, ElementsAre(0));
    EXPECT_THAT(d[2].Numbers, ElementsAre(0));
    EXPECT_THAT(d[3].Numbers, ElementsAre(5));
    // "EndAngle" is the sweep: 0 and 90 make a quarter arc.
    EXPECT_EQ(d[4].Operation, "Arc");
    EXPECT_THAT(d[4].Points, ElementsAre(TPrintPoint{50, 60}));
    // The radius appears twice, once per axis, followed by the start angle and the sweep.
    EXPECT_THAT(d[4].Numbers, ElementsAre(25, 25, 0, 90));
    EXPECT_EQ(d[5].Operation, "Ellipse");
    EXPECT_EQ(d[5].Rect, (TPrintRect{5, 6, 7, 8}));
    EXPECT_EQ(d[6].Operation, "Polygon");
    EXPECT_EQ(d[7].Operation, "Polyline");
    EXPECT_THAT(d[7].Points, ElementsAre(TPrintPoint{0, 0}, TPrintPoint{10, 0}, TPrintPoint{5, 8.5f}));
}

TEST_F(PrintMessagesTest, ImagesArePlacedByTheirRectangles) {
    Begin();
    const std::string image = FakeImage(40, 20);
    // Without a size the whole image is drawn in its natural 40 by 20 at the given point.
    Post(94, R"({"Image": ")" + image + R"(", "X": 5, "Y": 6})");
    // A data URL prefix before the Base64 text is accepted as well.
    Post(94, R"({"Image": "data:image/png;base64,)" + image + R"(", "X": 0, "Y": 0, "Width": 100, "Height": 100})");
    Post(94, R"({"Image": ")" + image + R"(", "X": 10, "Y": 0, "Width": 20, "Height": 20,
                 "SX": 100, "SY": 200, "SWidth": 50, "SHeight": 10})");
    // Without both sizes the image keeps its natural size.
    Post(94, R"({"Image": ")" + image + R"(", "X": 1, "Y": 2, "Width": 100})");
    EXPECT_THAT(Sent(), ElementsAre(Message(94, "{}"), Message(94, "{}"), Message(94, "{}"), Message(94, "{}")));
    const auto& d = Document().Drawings;
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].Source, (TPrintRect{0, 0, 40, 20}));
    EXPECT_EQ(d[0].Rect, (TPrintRect{5, 6, 40, 20}));
    // Fitted into the square: as wide as it, centred vertically.
    EXPECT_EQ(d[1].Source, (TPrintRect{0, 0, 40, 20}));
    // The scale is the smaller of 100/40 and 100/20, so 2.5. That gives 100 by 50, and the 50 left
    // over in height puts the top at 25.
    EXPECT_EQ(d[1].Rect, (TPrintRect{0, 25, 100, 50}));
    // The first rectangle picks the part, the "S" one places it.
    EXPECT_EQ(d[2].Source, (TPrintRect{10, 0, 20, 20}));
    // The 20 by 20 part goes into 50 by 10 at (100, 200). The scale is 10/20, giving 10 by 10, and
    // the spare width of 40 is halved, so the left edge is 100 + 20 = 120.
    EXPECT_EQ(d[2].Rect, (TPrintRect{120, 200, 10, 10}));
    EXPECT_EQ(d[3].Rect, (TPrintRect{1, 2, 40, 20}));
}

TEST_F(PrintMessagesTest, TextThatIsNoImageAnswersError) {
    Begin();
    // Here "Image" is present but unusable, which earns an error answer; a message without the key
    // gets none.
    Post(94, R"({"Image": "bm90IGFuIGltYWdl", "X": 1, "Y": 2})");
    EXPECT_THAT(Sent(), ElementsAre(Message(94, R"({"Error":"The data is not an image."})")));
    EXPECT_THAT(Document().Drawings, IsEmpty());
}

TEST_F(PrintMessagesTest, NewPagesCountAndDrawingsLandOnTheCurrentPage) {
    Begin();
    Post(89, R"({"X": 1, "Y": 1, "Text": "one"})");
    Post(98, "{}");
    Post(89, R"({"X": 1, "Y": 1, "Text": "two"})");
    EXPECT_THAT(Sent(), ElementsAre(Message(89, "{}"), Message(98, "{}"), Message(89, "{}")));
    // Opening the document already provides page 1, so a single message 98 makes 2. It adds no
    // drawing, which leaves the second text at index 1.
    EXPECT_EQ(Document().Pages, 2);
    EXPECT_EQ(Document().Drawings[1].Page, 2);
}

TEST_F(PrintMessagesTest, BeginFailuresAnswerError) {
    Begin();
    // The second start is refused, yet the first document stays open and can still be ended below.
    Post(87, "{}");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(87, R"({"Error":"Printing is already in progress."})")));
    // Without ending the open document, the next start would fail as "already in progress" and
    // never reach the printer's own error.
    Post(88, "{}");
    TakeSent();
    Printing().BeginError = "No printer is available.";
    Post(87, "{}");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(87, R"({"Error":"No printer is available."})")));
}

TEST_F(PrintMessagesTest, ARefusedDocumentAnswersErrorAndIsClosed) {
    // A failing end still closes the document: the later text is told that nothing is in progress,
    // so the job cannot be ended a second time.
    Printing().EndError = "The printer refused the job.";
    Begin();
    Post(88, "{}");
    Post(89, R"({"X": 1, "Y": 1, "Text": "late"})");
    EXPECT_THAT(Sent(), ElementsAre(Message(88, R"({"Error":"The printer refused the job."})"),
                                    Message(89, R"({"Error":"Printing is not in progress."})")));
}

TEST_F(PrintMessagesTest, EveryDocumentStartsWithFreshSettings) {
    Begin();
    Post(97, R"({"Settings": {"LineWidth": 4}})");
    Post(88, "{}");
    Begin();
    Post(90, R"({"FromX": 1, "FromY": 2, "ToX": 3, "ToY": 4})");
    // Index 1 is the second document. Its line has the default width of 1, not the 4 set in the
    // first.
    EXPECT_EQ(Printing().Documents.at(1)->Drawings.at(0).Stroke.Width, 1);
}

TEST_F(PrintMessagesTest, PrinterChoiceByCaseSensitiveSubstring) {
    // "e" occurs in all three printer names and ends at the first in the list. "writer" differs
    // from "Writer" in case and matches nothing; that, an unknown name and an empty one all end at
    // the printer that was active before.
    const struct {
        const char* device;
        const char* active;
    } cases[] = {{"Writer", "Label Writer"}, {"e", "Office Laser"}, {"PDF", "Save as PDF"},
                 {"writer", "Office Laser"}, {"Nowhere", "Office Laser"}, {"", "Office Laser"}};
    for (const auto& c : cases) {
        // Printer and resolution are set anew for each row, since the message changes both and a
        // previous row could otherwise hide a failure.
        Printing().Active = "Office Laser";
        Printing().Dpi = {600, 600};
        Post(100, std::string(R"({"Device": ")") + c.device + "\"}");
        EXPECT_EQ(Printing().Active, c.active) << c.device;
        // Whatever was chosen, the canvas now counts in points.
        EXPECT_EQ(Printing().Dpi.X, 72);
        EXPECT_EQ(Printing().Dpi.Y, 72);
        EXPECT_THAT(TakeSent(), ElementsAre(Message(100, "{}")));
    }
}

TEST_F(PrintMessagesTest, PageSizeIsRoundedToPointsHalvesToEven) {
    // Points are the printer's dots times 72 divided by the resolution: 2501 dots at 200 per inch
    // give 900.36, so 900. Exact halves go to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
    const struct {
        double width, height;
        int dpiY;
        int points[2];
    } cases[] = {
        {595, 842, 72, {595, 842}},
        {4960, 7016, 600, {595, 842}},  // 595.2, 841.92
        {2501, 2503, 200, {900, 901}},  // 900.36, 901.08
        {1, 3, 144, {0, 2}},            // 0.5 and 1.5 go to the even neighbour
        {5, 7, 144, {2, 4}},            // 2.5, 3.5
        {612, 792, 0, {612, 792}},      // no resolution counts as 72
    };
    for (const auto& c : cases) {
        Printing().PortraitWidth = c.width;
        Printing().PortraitHeight = c.height;
        // If the horizontal value of 1 were used, a width of 595 would come out as 42840.
        Printing().Dpi = {1, c.dpiY};  // only the vertical resolution counts
        Post(101, "{}");
        Post(102, "{}");
        EXPECT_THAT(TakeSent(), ElementsAre(Message(101, R"({"Width":)" + std::to_string(c.points[0]) + "}"),
                                            Message(102, R"({"Height":)" + std::to_string(c.points[1]) + "}")))
            << c.width;
    }
}

TEST_F(PrintMessagesTest, OrientationTakesOnlyTheExactWords) {
    // At 72 dots per inch points equal dots, so the answers show the swapped sides directly.
    Printing().Dpi = {72, 72};
    Printing().PortraitWidth = 595;
    Printing().PortraitHeight = 842;
    Post(99, R"({"Orientation": "landscape"})");
    Post(101, "{}");
    // Answered like the others but without effect: the height asked for next is 595, so the page
    // is still landscape.
    Post(99, R"({"Orientation": "Portrait"})");
    Post(102, "{}");
    Post(99, R"({"Orientation": "portrait"})");
    Post(101, "{}");
    EXPECT_THAT(Sent(), ElementsAre(Message(99, "{}"), Message(101, R"({"Width":842})"), Message(99, "{}"),
                                    Message(102, R"({"Height":595})"), Message(99, "{}"),
                                    Message(101, R"({"Width":595})")));
}

TEST_F(PrintMessagesTest, PrintersAndTheActiveOneAreListed) {
    // Neither request needs a document. The list keeps the printer's order, and the active printer
    // is reported by name.
    Post(103, "{}");
    Post(104, "{}");
    EXPECT_THAT(Sent(), ElementsAre(Message(103, R"({"Devices":["Office Laser","Label Writer","Save as PDF"]})"),
                                    Message(104, R"({"Device":"Office Laser"})")));
}

}  // namespace
}  // namespace corvane::test
