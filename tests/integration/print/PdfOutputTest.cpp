/*
 * Draws print jobs that end as saved PDF files and inspects the result with outside tools. A test
 * begins a job, draws on its canvas, and calls End, which finishes the job and finds the file.
 * Text, page count and page size are then read through PdfText and PdfInfo, and colours through
 * PixelAt. Coordinates are points counted from the top left corner, so drawing positions and pixel
 * positions can be compared directly.
 */
#include "integration/print/PrintBackendFixture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <gmock/gmock.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

using platform::TFillKind;
using platform::TPrintOrientation;
using platform::TStrokeKind;
using testing::HasSubstr;
using testing::Not;

// The colour of one pixel of a page rendered at 72 dots per inch, so that
// one pixel is one point.
std::vector<int> PixelAt(const std::filesystem::path& pdf, int page, int x, int y) {
    const std::string number = std::to_string(page);
    // Equal first and last page numbers select one page, and the 1 by 1 crop leaves a single pixel
    // in the output.
    const std::string ppm = RunProgram({"pdftoppm", "-r", "72", "-f", number, "-l", number, "-x", std::to_string(x),
                                        "-y", std::to_string(y), "-W", "1", "-H", "1", pdf.string()});
    // "P6\n1 1\n255\n" and three bytes.
    if (ppm.size() < 3 || !ppm.starts_with("P6")) throw std::runtime_error("no PPM from pdftoppm");
    // Counting from the end avoids parsing the header: 11 header bytes and 3 colour bytes make 14,
    // so the colour starts at 11. The length check above keeps the subtraction from wrapping.
    const std::string rgb = ppm.substr(ppm.size() - 3);
    // Without the casts a full channel would come out as -1 where char is signed, not as 255.
    return {static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
            static_cast<unsigned char>(rgb[2])};
}

// A PNG of `width` x `height` pixels of one colour.
std::string Png(int width, int height, guint32 rgba) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    // The size is passed because PNG data contains NUL bytes. The string takes its own copy, so
    // the GLib buffer can be freed straight after.
    std::string bytes(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

class PdfOutputTest : public PrintBackendFixture {
protected:
    // Ends the job and returns the one file it saved.
    std::filesystem::path End(platform::IPrintJob& job, const std::string& title = "Invoice") {
        job.End(title);
        const auto files = Saved();
        // Throws because the ASSERT macros work only in functions that return void. It also means
        // a test can save one file only.
        if (files.size() != 1) throw std::runtime_error("expected one saved file");
        return files[0];
    }
};

TEST_F(PdfOutputTest, TextIsRealTextOnTheRightPages) {
    auto job = printing->BeginJob();
    platform::IPrintCanvas& canvas = job->Canvas();
    const platform::TPrintFont font;
    canvas.DrawText({40, 40}, "Grüße aus Köln", font);
    // Valid markup is applied and its tags vanish, so the page should read "Total due".
    canvas.DrawText({40, 80}, "<b>Total</b> <span foreground=\"#ff0000\">due</span>", font);
    canvas.DrawText({40, 120}, "a < b & c", font);  // not markup: printed as it stands
    job->NewPage();
    canvas.DrawText({40, 40}, "東京の天気", {"Sans", 14, {}});
    const auto pdf = End(*job);
    const std::string first = PdfText(pdf, 1), second = PdfText(pdf, 2);
    EXPECT_THAT(first, HasSubstr("Grüße aus Köln"));
    EXPECT_THAT(first, HasSubstr("Total due"));
    EXPECT_THAT(first, Not(HasSubstr("<b>")));
    // The blanks are optional because text extraction may close up the gaps between glyphs.
    EXPECT_THAT(first, testing::ContainsRegex("a ?< ?b ?& ?c"));
    EXPECT_THAT(first, Not(HasSubstr("東京")));
    EXPECT_THAT(second, HasSubstr("東京の天気"));
    const std::string info = PdfInfo(pdf);
    EXPECT_THAT(info, testing::ContainsRegex("Pages: +2"));
    // 595 x 842 points is A4, 210 x 297 mm.
    EXPECT_THAT(info, testing::ContainsRegex("Page size: +595 x 842 pts"));
    EXPECT_THAT(info, testing::ContainsRegex("Title: +Invoice"));
}

TEST_F(PdfOutputTest, AFilledRectangleShowsItsColourInPlace) {
    auto job = printing->BeginJob();
    platform::TFill fill;
    // Kind keeps its default here, so this rectangle also shows that a fill is painted without
    // setting it.
    fill.Color = {255, 0, 0};
    platform::TStroke stroke;
    // With no outline, the pixels near the edges depend on the fill alone.
    stroke.Kind = TStrokeKind::None;
    job->Canvas().DrawRoundRect({100, 200, 50, 40}, 0, fill, stroke);
    fill.Color = {0, 0, 255};
    fill.Kind = TFillKind::Solid;
    job->Canvas().DrawEllipse({300, 300, 100, 100}, fill, stroke);
    const auto pdf = End(*job);
    // The rectangle covers x 100 to 150 and y 200 to 240. The first point is its centre, the next
    // lies 10 points to the left, and the third 10 points below.
    EXPECT_EQ(PixelAt(pdf, 1, 125, 220), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(PixelAt(pdf, 1, 90, 220), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(PixelAt(pdf, 1, 125, 250), (std::vector<int>{255, 255, 255}));
    // The circle has its centre at 350, 350 and a radius of 50. The point 305, 305 is inside the
    // bounding box but about 64 from the centre, so it would be blue only if the whole box were
    // filled.
    EXPECT_EQ(PixelAt(pdf, 1, 350, 350), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(PixelAt(pdf, 1, 305, 305), (std::vector<int>{255, 255, 255}));  // outside the circle
}

TEST_F(PdfOutputTest, LandscapeSwapsTheSides) {
    printing->SetOrientation(TPrintOrientation::Landscape);
    EXPECT_EQ(printing->PageWidth(), 842);
    EXPECT_EQ(printing->PageHeight(), 595);
    auto job = printing->BeginJob();
    // 700 lies beyond the 595 points of a portrait page but within the 842 of a landscape one.
    job->Canvas().DrawText({700, 500}, "wide", {});
    const auto pdf = End(*job);
    EXPECT_THAT(PdfInfo(pdf), testing::ContainsRegex("Page size: +842 x 595 pts"));
    EXPECT_THAT(PdfText(pdf, 1), HasSubstr("wide"));
}

TEST_F(PdfOutputTest, ThePaperFollowsTheLocalesPaperCategory) {
    // A null paper means LC_PAPER is not set and LANG decides. 612 x 792 is US Letter, 8.5 x 11
    // inches at 72 points each; the second case shows LC_PAPER winning over LANG.
    const struct {
        const char* lang;
        const char* paper;
        double width, height;
    } cases[] = {{"C.UTF-8", nullptr, 595, 842},
                 {"C.UTF-8", "en_US.UTF-8", 612, 792},
                 {"en_US.UTF-8", nullptr, 612, 792},
                 {"de_DE.UTF-8", nullptr, 595, 842}};
    for (const auto& c : cases) {
        environment.Set("LANG", c.lang);
        // The variable is set in each pass, even without a value. Otherwise en_US from the second
        // case would remain and the German case would get Letter.
        environment.Set("LC_PAPER", c.paper ? std::optional<std::string>(c.paper) : std::nullopt);
        const auto fresh = platform::gtk::CreateCupsPrinting([] { return std::string(); });
        EXPECT_EQ(fresh->PageWidth(), c.width) << c.lang;
        EXPECT_EQ(fresh->PageHeight(), c.height) << c.lang;
    }
}

TEST_F(PdfOutputTest, ImagesKeepOnePointPerPixelAndAreClipped) {
    auto job = printing->BeginJob();
    platform::IPrintCanvas& canvas = job->Canvas();
    // The colour is RGBA, so the last ff makes the green opaque.
    const auto green = canvas.LoadImage(Png(40, 20, 0x00ff00ff));
    EXPECT_EQ(green->Width(), 40);
    canvas.DrawImage(*green, {0, 0, 40, 20}, {100, 100, 40, 20});
    // Partly off the page: clipped, not an error.
    canvas.DrawImage(*green, {0, 0, 40, 20}, {580, 830, 40, 20});
    // The failed load happens in the middle of the job, and the checks below show that the job
    // still prints.
    EXPECT_THROW(canvas.LoadImage("not an image"), std::runtime_error);
    const auto pdf = End(*job);
    // The image spans x 100 to 140, so 138 is still green and 142 is already paper. The second
    // image starts at 580, 830 and runs past the 595 x 842 page; 590, 840 is in the part that
    // remains.
    EXPECT_EQ(PixelAt(pdf, 1, 138, 118), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(PixelAt(pdf, 1, 142, 118), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(PixelAt(pdf, 1, 590, 840), (std::vector<int>{0, 255, 0}));
}

TEST_F(PdfOutputTest, LargeDocumentsShapesAndImagesPrint) {
    auto job = printing->BeginJob();
    platform::IPrintCanvas& canvas = job->Canvas();
    std::vector<platform::TPrintPoint> star;
    // All points stay on the page: x runs from 300 to about 514, as for i = 6 with 300 + 250 * 6 /
    // 7, and y from 400 to 512.
    for (int i = 0; i < 10000; ++i) star.push_back({300.0 + (i % 2 ? 50 : 250) * ((i % 7) / 7.0), 400.0 + i % 113});
    canvas.DrawPolygon(star, {}, {});
    // About 10 MB of noise, which PNG cannot shrink.
    GdkPixbuf* noise = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1900, 1800);
    guchar* pixels = gdk_pixbuf_get_pixels(noise);
    // A fixed seed gives the same noise in every run. The top byte of the state is used because
    // the low bits of such a generator repeat after short periods.
    guint32 state = 12345;
    for (gsize i = 0; i < gdk_pixbuf_get_byte_length(noise); ++i) pixels[i] = (state = state * 1664525 + 1013904223) >> 24;
    gchar* png = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(noise, &png, &size, "png", nullptr, nullptr);
    g_object_unref(noise);
    // 1900 x 1800 pixels of 3 bytes are 10,260,000 bytes. This check makes sure the PNG really
    // stayed large, as the test would otherwise prove little.
    EXPECT_GT(size, 9'000'000u);
    const auto image = canvas.LoadImage({png, size});
    g_free(png);
    // Scales ten pixels to one point, unlike the one-to-one images in the test above.
    canvas.DrawImage(*image, {0, 0, 1900, 1800}, {0, 0, 190, 180});
    // Starts at 2 because the job already opens with a page, so 499 calls to NewPage make 500
    // pages.
    for (int page = 2; page <= 500; ++page) {
        job->NewPage();
        canvas.DrawText({40, 40}, "Page " + std::to_string(page), {});
        canvas.DrawRoundRect({40, 80, 200, 100}, 8, {}, {});
    }
    const auto pdf = End(*job);
    EXPECT_THAT(PdfInfo(pdf), testing::ContainsRegex("Pages: +500"));
    EXPECT_THAT(PdfText(pdf, 500), HasSubstr("Page 500"));
}

}  // namespace
}  // namespace corvane::test
