/*
 * Checks printing against a CUPS server that the test starts itself, or against none at all. Each
 * test points CUPS_SERVER at the chosen server and only then creates the printing object, so the
 * order of these two steps matters. Jobs are judged by the files that reach the server, not by
 * what the printing object reports.
 */
#include "integration/print/PrintBackendFixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace corvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class CupsPrintingTest : public PrintBackendFixture {};

TEST_F(CupsPrintingTest, WithoutCupsOnlySaveAsPdfIsThereAndActive) {
    // A socket nobody listens on, and a port that refuses connections.
    for (const std::string& server : {(dir / "no-cups.sock").string(), std::string("127.0.0.1:1")}) {
        environment.Set("CUPS_SERVER", server);
        // Created anew in each pass, after the variable is set, so that no state from the previous
        // server is carried over.
        const auto fresh = platform::gtk::CreateCupsPrinting([] { return std::string(); });
        EXPECT_THAT(fresh->Printers(), ElementsAre("Save as PDF")) << server;
        EXPECT_EQ(fresh->ActivePrinter(), "Save as PDF") << server;
    }
}

TEST_F(CupsPrintingTest, AJobArrivesAsOnePdfWithItsTitleAndPages) {
    TCupsServer cups(dir / "cups");
    cups.AddQueue("Office");
    cups.AddQueue("Labels");
    // Labels is added second but made the default, so the active printer expected below cannot
    // simply be the first queue added.
    cups.SetDefault("Labels");
    environment.Set("CUPS_SERVER", cups.Socket());
    const auto fresh = platform::gtk::CreateCupsPrinting([] { return std::string(); });
    // ElementsAre also checks the order: Labels comes before Office although it was added later,
    // and the PDF entry stands last.
    EXPECT_THAT(fresh->Printers(), ElementsAre("Labels", "Office", "Save as PDF"));
    EXPECT_EQ(fresh->ActivePrinter(), "Labels");
    // Moves away from the default, so the job is sent with a printer chosen by hand.
    fresh->SetActivePrinter("Office");
    // The queue's default media, wholly inside the sheet.
    EXPECT_GT(fresh->PageWidth(), 500);
    EXPECT_GT(fresh->PageHeight(), fresh->PageWidth());

    auto job = fresh->BeginJob();
    job->Canvas().DrawText({40, 40}, "First sheet", {});
    job->NewPage();
    job->Canvas().DrawText({40, 40}, "Second sheet", {});
    job->End("Quarterly report");

    // The server receives the job on its own time, so the test waits before it looks. The size is
    // asserted because arrived[0] is read next.
    const auto arrived = cups.WaitForJobs(1);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_TRUE(ReadBytes(arrived[0]).starts_with("%PDF-"));
    EXPECT_THAT(PdfInfo(arrived[0]), testing::ContainsRegex("Pages: +2"));
    EXPECT_THAT(PdfText(arrived[0], 2), HasSubstr("Second sheet"));
    // The title is read from a file beside the PDF, with the same name but the extension .title.
    EXPECT_EQ(ReadBytes(std::filesystem::path(arrived[0]).replace_extension(".title")), "Quarterly report");
    // A job for a real queue must not leave a saved PDF as well.
    EXPECT_TRUE(Saved().empty());
}

TEST_F(CupsPrintingTest, APrinterThatWentAwayCannotStartAJob) {
    TCupsServer cups(dir / "cups");
    cups.AddQueue("Office");
    environment.Set("CUPS_SERVER", cups.Socket());
    const auto fresh = platform::gtk::CreateCupsPrinting([] { return std::string(); });
    fresh->SetActivePrinter("Office");
    // The queue is deleted after it was selected, so the printing object still holds a choice that
    // no longer exists. BeginJob must then throw, not fall back to another printer.
    RunProgram({"lpadmin", "-h", cups.Socket(), "-x", "Office"});
    EXPECT_THROW(fresh->BeginJob(), std::runtime_error);
}

}  // namespace
}  // namespace corvane::test
