// A page prints through the real host: to a CUPS scheduler the test starts on
// its own socket, and to "Save as PDF" with no CUPS at all.

#include "e2e/harness/E2eTest.h"
#include "support/CupsServer.h"
#include "json/Writer.h"
#include "support/Environment.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <regex>
#include <string>

namespace corvane::e2e {
namespace {

using testing::HasSubstr;

// Lists the printers, then prints two pages to the one named params.device.
const char* const PrintTwoPages = R"js(
(async () => {
  try {
    const p = Corvane.print;
    await report("printers", (await p.printers()).Devices);
    await p.choose(CorvaneTestConfig.params.device);
    await report("current", (await p.current()).Device);
    await report("size", await p.pageSize());
    await p.begin();
    await p.settings({ FontSize: 14, FillColor: "#ff0000", LineKind: "none" });
    await p.text(40, 40, "<b>Invoice</b> Grüße 東京");
    await p.rect(40, 100, 50, 50);
    await p.newPage();
    await p.text(40, 40, "Second page");
    await p.end();
    await report("printed", true);
  } catch (error) {
    await report("failure", String(error));
  }
  reportDone();
})();
)js";

class TPrintTest : public TE2eTest {
protected:
    // Every test runs the same two-page script, so the variables that could change its outcome are
    // settled here. They reach only the application's environment, and a test can still add its
    // own before it runs.
    void SetUp() override {
        TE2eTest::SetUp();
        // CUPS takes a default printer from LPDEST or PRINTER ahead of the server's own default,
        // so a value inherited from the developer's shell could name a queue that these tests do
        // not have.
        SetEnvironment("PRINTER", std::nullopt);
        SetEnvironment("LPDEST", std::nullopt);
        // LC_ALL overrides every locale category and LC_PAPER overrides LANG for the paper size,
        // so both must go before LANG can decide.
        SetEnvironment("LC_ALL", std::nullopt);
        SetEnvironment("LC_PAPER", std::nullopt);
        SetEnvironment("LANG", "C.UTF-8");
        WriteScriptApp(PrintTwoPages);
    }

    static std::string PdfInfo(const std::filesystem::path& pdf) { return test::RunProgram({"pdfinfo", pdf.string()}); }
    static std::string PdfText(const std::filesystem::path& pdf) {
        // The final "-" sends the text to standard output, and the fixed encoding lets it be
        // compared with the UTF-8 literals in this file.
        return test::RunProgram({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"});
    }
};

TEST_F(TPrintTest, ADocumentReachesACupsQueueAsOnePdf) {
    test::TCupsServer cups(WorkDir() / "cups");
    cups.AddQueue("Office");
    cups.SetDefault("Office");
    // Must be set before the run, since the application gets its environment when it starts.
    SetEnvironment("CUPS_SERVER", cups.Socket());
    // Only part of the queue's name: choosing "Off" has to make "Office" the current printer, as
    // checked below.
    SetParam("device", json::Value::String("Off"));
    const TAppRun run = RunUntilFinished(std::chrono::seconds(90));
    ASSERT_TRUE(run.Finished) << run.Describe();
    // The script reports "failure" only from its catch block, so null means that no print call
    // threw.
    EXPECT_TRUE(run.Result("failure").isNull()) << run.Describe();
    EXPECT_EQ(json::WriteAscii(run.Result("printers")), R"(["Office","Save as PDF"])");
    EXPECT_EQ(run.Result("current"), json::Value::String("Office"));
    EXPECT_EQ(run.Result("printed"), json::Value::Boolean(true)) << run.Describe();
    // The job is waited for, as the queue may receive it only after the page has finished.
    const auto jobs = cups.WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_THAT(PdfInfo(jobs[0]), testing::ContainsRegex("Pages: +2"));
    EXPECT_THAT(PdfText(jobs[0]), HasSubstr("Grüße 東京"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(jobs[0]).replace_extension(".title")));
}

TEST_F(TPrintTest, WithoutCupsTheDocumentIsSavedIntoDocuments) {
    // Nothing listens on this path, so the list of printers is left with "Save as PDF" alone.
    SetEnvironment("CUPS_SERVER", (WorkDir() / "no-cups.sock").string());
    const auto home = WorkDir() / "home";
    std::filesystem::create_directories(home / ".config");
    // The folder name holds a space, a non-ASCII letter and $HOME, so the entry must be expanded
    // and decoded properly to lead to the folder read below.
    test::WriteBytes(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Mes Dökuments\"\n");
    SetEnvironment("HOME", home.string());
    SetEnvironment("XDG_CONFIG_HOME", (home / ".config").string());
    SetParam("device", json::Value::String("PDF"));
    const TAppRun run = RunUntilFinished(std::chrono::seconds(90));
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(json::WriteAscii(run.Result("printers")), R"(["Save as PDF"])") << run.Describe();
    EXPECT_EQ(run.Result("printed"), json::Value::Boolean(true)) << run.Describe();
    // A4 in points: 210 mm / 25.4 * 72 is about 595 and 297 mm gives about 842.
    EXPECT_EQ(json::WriteAscii(run.Result("size")), R"({"Width":595,"Height":842})");
    std::vector<std::filesystem::path> saved;
    // The test itself never creates this folder; the iterator throws if saving did not.
    for (const auto& entry : std::filesystem::directory_iterator(home / "Mes Dökuments")) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    // Matches a name ending like "2031-04-05 16.07.08.pdf"; with no anchor at the start, other
    // text may come before the time.
    EXPECT_TRUE(std::regex_search(saved[0].filename().string(), std::regex(R"(\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.pdf$)")))
        << saved[0];
    EXPECT_THAT(PdfInfo(saved[0]), testing::ContainsRegex("Pages: +2"));
    EXPECT_THAT(PdfText(saved[0]), HasSubstr("Second page"));
}

}  // namespace
}  // namespace corvane::e2e
