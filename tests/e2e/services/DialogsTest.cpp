// The message box (35) answered from the keyboard, as a user would.

#include "e2e/services/ServiceTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::e2e {
namespace {

class TDialogsTest : public TServiceTest {
protected:
    // Opens a message box with three buttons and presses `keys` in it.
    void ExpectModalResult(const std::vector<std::string>& keys, int expected) {
        WritePageTest(R"js(
  const answer = await Corvane.request(M.NM_MESSAGEBOX_OPEN,
    { Title: "Choose", Text: "Which one?", Buttons: ["First", "Second", "Third"], IsAsync: true }, answerWithin);
  await report("modalResult", answer.ModalResult);
)js");
        const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
            // The message box is the host's only window without a title. No
            // window manager gives it the focus, so the test does.
            std::vector<std::string> command = {"xdotool", "search", "--sync", "--all", "--onlyvisible",
                                                "--pid", std::to_string(app.Pid()), "--name", "^$",
                                                "windowfocus", "--sync", "key"};
            command.insert(command.end(), keys.begin(), keys.end());
            EXPECT_TRUE(ToolOutput(command)) << "no message box to answer";
        });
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

}  // namespace
}  // namespace corvane::e2e
