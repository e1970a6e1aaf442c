// The message box (35) answered from the keyboard, as a user would, and
// holding back the page's other messages while it is open.

#include "e2e/services/ServiceTest.h"
#include "json/Writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvane::e2e {
namespace {

class TDialogsTest : public TServiceTest {
protected:
    // Waits for the message box, the host's only window without a title. No
    // window manager gives it the focus, so the test does, then presses `keys`.
    bool PressInMessageBox(const TAppProcess& app, const std::vector<std::string>& keys) const {
        std::vector<std::string> command = {"xdotool", "search", "--sync", "--all", "--onlyvisible",
                                            "--pid", std::to_string(app.Pid()), "--name", "^$"};
        if (!keys.empty()) {
            command.insert(command.end(), {"windowfocus", "--sync", "key"});
            command.insert(command.end(), keys.begin(), keys.end());
        }
        return ToolOutput(command).has_value();
    }

    // Opens a message box with three buttons and presses `keys` in it.
    void ExpectModalResult(const std::vector<std::string>& keys, int expected) {
        WritePageTest(R"js(
  const answer = await Corvane.request(M.NM_MESSAGEBOX_OPEN,
    { Title: "Choose", Text: "Which one?", Buttons: ["First", "Second", "Third"], IsAsync: true }, answerWithin);
  await report("modalResult", answer.ModalResult);
)js");
        const TAppRun run = RunUntilFinished(
            [&](TAppProcess& app) { EXPECT_TRUE(PressInMessageBox(app, keys)) << "no message box to answer"; });
        ASSERT_TRUE(run.Finished) << run.Describe();
        EXPECT_EQ(run.Result("modalResult"), json::Value::Number(expected)) << run.Describe();
    }
};

TEST_F(TDialogsTest, ReturnPressesTheFirstButton) {
    ExpectModalResult({"Return"}, 1000);
}

TEST_F(TDialogsTest, TabThenReturnPressesTheSecondButton) {
    ExpectModalResult({"Tab", "Return"}, 1001);
}

// Written and read while the box is open, the file is touched only once it
// has closed, and the answers come in the order the page asked. Reports and
// the go-ahead travel over the resource server, which the box does not hold.
TEST_F(TDialogsTest, MessagesWaitWhileTheBoxIsOpen) {
    const auto path = WorkDir() / "written after the box";
    const auto goAhead = WorkDir() / "box is open";
    SetParam("path", json::Value::String(path.string()));
    SetParam("goAhead", json::Value::String(goAhead.string()));
    WritePageTest(R"js(
  const answered = [];
  const box = Corvane.request(M.NM_MESSAGEBOX_OPEN, { Text: "Wait", IsAsync: true }, answerWithin)
    .then(() => answered.push("box"));
  const goAhead = "/?localfile=" + encodeURIComponent(params.goAhead);
  while (!(await fetch(goAhead)).ok) await new Promise((resolve) => setTimeout(resolve, 20));
  Corvane.send(M.NM_STRINGLIST_SAVE, { FileName: params.path, Text: "after" });
  const read = Corvane.request(M.NM_STRINGLIST_LOAD, { FileName: params.path, IsString: true, IsAsync: true },
    answerWithin).then((answer) => answered.push("read " + answer.Text));
  await report("sent", true);
  await Promise.all([box, read]);
  await report("answered", answered);
)js");
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        ASSERT_TRUE(PressInMessageBox(app, {})) << "no message box";
        std::ofstream(goAhead) << "go";
        ASSERT_FALSE(WaitForResult(app, "sent").isNull());
        EXPECT_FALSE(std::filesystem::exists(path)) << "written while the box was open";
        EXPECT_TRUE(PressInMessageBox(app, {"Return"}));
    });
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(json::WriteAscii(run.Result("answered")), R"(["box","read after"])") << run.Describe();
}

}  // namespace
}  // namespace corvane::e2e
