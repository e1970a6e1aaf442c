// The clipboard shared with other programs: text the page sets (265) is read
// with xclip, and text set with xclip is what the page reads (266).

#include "e2e/services/ServiceTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;

const std::string ClipboardText = "Zwischenablage: grüß dich, 表 😀";

class TClipboardTest : public TServiceTest {
protected:
    std::optional<std::string> ReadWithXclip() const {
        return ToolOutput({"xclip", "-selection", "clipboard", "-o"});
    }
};

TEST_F(TClipboardTest, TextThePageSetsIsReadByAnotherProgram) {
    SetParam("text", json::Value::String(ClipboardText));
    WritePageTest(R"js(
  Corvane.send(M.NM_CLIPBOARD_SET, { Text: params.text });
  const answer = await Corvane.requestAny(M.NM_CLIPBOARD_GET, {}, answerWithin);
  await report("readBack", answer.Text);
)js");
    std::optional<std::string> read;
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        // The host serves the clipboard only while it runs.
        if (WaitUntilFinished(app)) read = ReadWithXclip();
    });
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("readBack"), json::Value::String(ClipboardText)) << run.Describe();
    EXPECT_EQ(read, ClipboardText);
}

TEST_F(TClipboardTest, TextAnotherProgramSetsIsReadByThePage) {
    const auto textFile = WorkDir() / "clipboard.txt";
    std::ofstream(textFile, std::ios::binary) << ClipboardText;
    // xclip keeps serving the text in the foreground until it is stopped.
    TAppProcess xclip({"xclip", "-selection", "clipboard", "-quiet", "-i", textFile.string()}, WorkDir(), "xclip");
    ASSERT_TRUE(PollUntil([&] { return ReadWithXclip() == ClipboardText; }, 20s)) << "xclip did not take the clipboard";

    WritePageTest(R"js(
  const answer = await Corvane.requestAny(M.NM_CLIPBOARD_GET, {}, answerWithin);
  await report("text", answer.Text);
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("text"), json::Value::String(ClipboardText)) << run.Describe();
}

}  // namespace
}  // namespace corvane::e2e
