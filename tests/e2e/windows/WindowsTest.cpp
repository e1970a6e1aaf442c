// Host windows as a user and a page meet them: a second window opened from
// its settings file, its real X window changed by a settings message and
// resized from outside, page dialogs answered by key, and messages between
// the pages of two windows. There is no window manager under Xvfb, so the
// geometry xdotool reads is the client size.

#include "e2e/harness/E2eTest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;
using testing::Contains;

constexpr auto ToolLimit = 20s;
const char* const MainCaption = "^Corvane end-to-end test$";
const char* const SecondForm = "TForm2";

// The archive entry Unit1.TForm2.json. Its "FormClass" must lose to the one
// the window was opened as.
const char* const SecondFormSettings = R"({
  "Caption": "Second window",
  "Width": 420,
  "Height": 300,
  "FormClass": "NotTheOpenedClass"
}
)";

// Both windows run the same script: the second one's address ends in "?form=TForm2".
const char* const PagePrelude = R"js(
const params = CorvaneTestConfig.params;
const within = { timeoutMs: 20000 };
const isSecondWindow = Corvane.windows.currentFormClass() !== "";
function openSecondWindow() {
  return Corvane.windows.open("TForm2", "Unit1", null, within);
}
)js";

const char* const PageRun = R"js(
(async () => {
  try {
    await (isSecondWindow ? secondPage() : mainPage());
  } catch (error) {
    await report("failure", String(error));
  }
  await reportDone();
})();
)js";

struct TSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
    friend void PrintTo(const TSize& size, std::ostream* out) { *out << size.Width << 'x' << size.Height; }
};

json::Value Object(std::initializer_list<std::pair<const char*, json::Value>> members) {
    json::Value object = json::Value::MakeObject();
    for (const auto& [name, value] : members) object.add(name, value);
    return object;
}

json::Value Array(std::initializer_list<json::Value> items) {
    json::Value array = json::Value::MakeArray();
    for (const auto& item : items) array.push(item);
    return array;
}

json::Value FormClassOnly(const std::string& formClass) {
    return Object({{"FormClass", json::Value::String(formClass)}});
}

json::Value ResizeBroadcast(const std::string& formClass, TSize size) {
    return Object({{"FormClass", json::Value::String(formClass)},
                   {"Height", json::Value::Number(size.Height)},
                   {"Width", json::Value::Number(size.Width)}});
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class TWindowsTest : public TE2eTest {
protected:
    // `mainPage` and `secondPage` are the bodies of async functions.
    void WriteWindowsApp(const std::string& mainPage, const std::string& secondPage = "") const {
        WriteScriptApp(std::string(PagePrelude) + "async function mainPage() {" + mainPage +
                       "}\nasync function secondPage() {" + secondPage + "}\n" + PageRun);
        WriteAppFile("Unit1.TForm2.json", SecondFormSettings);
    }

    std::optional<std::string> Xdotool(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "xdotool");
        return ToolOutput(arguments, WorkDir(), ToolLimit);
    }

    // The visible X window of the application whose title matches `pattern`,
    // once there is one. A search fails outright when any window goes away
    // while it is being looked at, so it is tried again.
    std::optional<std::string> FindWindow(TAppProcess& app, const std::string& pattern) const {
        std::optional<std::string> found;
        PollUntil(
            [&] {
                const std::string first = FirstLine(
                    Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(app.Pid()), "--name", pattern})
                        .value_or(""));
                if (!first.empty()) found = first;
                return found.has_value();
            },
            ToolLimit);
        return found;
    }

    // A visible X window of the application that is none of `known`, once there is one.
    std::optional<std::string> FindNewWindow(TAppProcess& app, const std::vector<std::string>& known) const {
        std::optional<std::string> found;
        PollUntil(
            [&] {
                std::istringstream ids(Xdotool({"search", "--onlyvisible", "--pid", std::to_string(app.Pid())})
                                           .value_or(""));
                for (std::string id; std::getline(ids, id);)
                    if (std::find(known.begin(), known.end(), id) == known.end()) found = id;
                return found.has_value();
            },
            ToolLimit);
        return found;
    }

    std::string WindowName(const std::string& window) const {
        return FirstLine(Xdotool({"getwindowname", window}).value_or(""));
    }

    TSize WindowSize(const std::string& window) const {
        TSize size;
        std::istringstream lines(Xdotool({"getwindowgeometry", "--shell", window}).value_or(""));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("WIDTH=")) size.Width = std::stoi(line.substr(6));
            if (line.starts_with("HEIGHT=")) size.Height = std::stoi(line.substr(7));
        }
        return size;
    }

    // Presses `keys` in the dialog `window`; with no window manager, the test gives it the focus.
    bool AnswerDialog(const std::string& window, const std::vector<std::string>& keys) const {
        std::vector<std::string> arguments = {"windowfocus", "--sync", window, "key"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        return Xdotool(arguments).has_value();
    }
};

TEST_F(TWindowsTest, WindowOpenedFromItsSettingsFileIsShownWithItsCaptionAndItsPage) {
    WriteWindowsApp(R"js(
  const shown = [];
  Corvane.windows.onShown((data) => shown.push(data));
  await openSecondWindow();
  await report("shown", shown);
)js",
                    R"js(
  await report("address", location.search);
  await report("identity", await Corvane.windows.ready(within));
)js");
    std::optional<std::string> window;
    TSize size;
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        window = FindWindow(app, "^Second window$");
        if (window) size = WindowSize(*window);
        WaitForResult(app, "identity", SecondForm);
    });
    ASSERT_TRUE(window.has_value()) << "no X window titled from the settings file\n" << run.Describe();
    EXPECT_EQ(size, (TSize{420, 300}));
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("shown"), Array({FormClassOnly(SecondForm)})) << run.Describe();
    EXPECT_EQ(run.WindowResult(SecondForm, "address"), json::Value::String("?form=TForm2")) << run.Describe();
    EXPECT_EQ(run.WindowResult(SecondForm, "identity"),
              Object({{"FormClass", json::Value::String(SecondForm)},
                      {"FormID", json::Value::String("")},
                      {"HTML", json::Value::String("")}}))
        << run.Describe();
}

TEST_F(TWindowsTest, SettingsMessageRetitlesAndResizesTheWindowAndEveryResizeIsBroadcast) {
    const std::string caption = "Zweites Fenster – umbenannt";
    const TSize updated{500, 350};
    const TSize resized{530, 370};
    SetParam("caption", json::Value::String(caption));
    SetParam("updated", ResizeBroadcast(SecondForm, updated));
    SetParam("resized", ResizeBroadcast(SecondForm, resized));
    WriteWindowsApp(R"js(
  const resizes = [];
  let sawResize;
  const resizedFromOutside = new Promise((resolve) => (sawResize = resolve));
  Corvane.windows.onResized((data) => {
    resizes.push(data);
    report("resizes", resizes);
    if (JSON.stringify(data) === JSON.stringify(params.resized)) sawResize();
  });
  await openSecondWindow();
  const { Width, Height } = params.updated;
  Corvane.windows.update({ Caption: params.caption, Width, Height }, "TForm2");
  await resizedFromOutside;
)js");
    std::optional<std::string> window;
    std::string name;
    TSize size;
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        // The page may have renamed it already.
        if (const auto main = FindWindow(app, MainCaption)) window = FindNewWindow(app, {*main});
        if (!window) return;
        PollUntil(
            [&] {
                name = WindowName(*window);
                size = WindowSize(*window);
                return name == caption && size == updated;
            },
            ToolLimit);
        Xdotool({"windowsize", "--sync", *window, std::to_string(resized.Width), std::to_string(resized.Height)});
    });
    ASSERT_TRUE(window.has_value()) << "no second X window\n" << run.Describe();
    EXPECT_EQ(name, caption);
    EXPECT_EQ(size, updated);
    ASSERT_TRUE(run.Finished) << run.Describe();
    const json::Value resizes = run.Result("resizes");
    ASSERT_TRUE(resizes.isArray()) << run.Describe();
    // The window system may report sizes on the way; the settings' size and the last one must be there.
    EXPECT_THAT(resizes.items(), Contains(ResizeBroadcast(SecondForm, updated))) << run.Describe();
    EXPECT_EQ(resizes.items().back(), ResizeBroadcast(SecondForm, resized)) << run.Describe();
}

// Page dialogs block the page's script until a button is pressed; the test
// presses it by key as a user would.
TEST_F(TWindowsTest, ConfirmAnswersByTheButtonPressedAndAlertLetsTheScriptGoOn) {
    WriteWindowsApp(R"js(
  await report("firstConfirm", confirm("Press OK"));
  await report("secondConfirm", confirm("Press Cancel"));
  alert("Press OK to go on");
  await report("afterAlert", true);
)js");
    struct TStep {
        const char* Result;  // reported once the dialog is answered
        std::vector<std::string> Keys;
    };
    // Return presses the default button, OK; Tab moves on to Cancel.
    const std::vector<TStep> steps = {
        {"firstConfirm", {"Return"}},
        {"secondConfirm", {"Tab", "Return"}},
        {"afterAlert", {"Return"}},
    };
    std::vector<std::string> answered;
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        const std::optional<std::string> main = FindWindow(app, MainCaption);
        if (!main) return;
        // The windows seen so far: each dialog is a new one.
        std::vector<std::string> known = {*main};
        for (const TStep& step : steps) {
            const std::optional<std::string> dialog = FindNewWindow(app, known);
            if (!dialog || !AnswerDialog(*dialog, step.Keys) || WaitForResult(app, step.Result).isNull()) return;
            known.push_back(*dialog);
            answered.push_back(step.Result);
        }
    });
    EXPECT_EQ(answered.size(), steps.size()) << "a dialog did not appear or its answer was not reported\n"
                                             << run.Describe();
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("firstConfirm"), json::Value::Boolean(true)) << run.Describe();
    EXPECT_EQ(run.Result("secondConfirm"), json::Value::Boolean(false)) << run.Describe();
    EXPECT_EQ(run.Result("afterAlert"), json::Value::Boolean(true)) << run.Describe();
}

TEST_F(TWindowsTest, MessagesBetweenRegisteredWindowsArriveWithTheirTextIntact) {
    const std::string text = "Grüße – 表 😀 \"quoted\" \\ </script> '\n";
    const std::string reply = "Danke ✓";
    SetParam("text", json::Value::String(text));
    SetParam("reply", json::Value::String(reply));
    WriteWindowsApp(R"js(
  const received = new Promise((resolve) => Corvane.windows.onMessage(resolve));
  Corvane.windows.register("main-id");
  await openSecondWindow();
  const delivery = await received;
  await report("delivery", delivery);
  Corvane.windows.send("main-id", delivery.SenderFormID, params.reply);
)js",
                    R"js(
  const received = new Promise((resolve) => Corvane.windows.onMessage(resolve));
  Corvane.windows.register("second-id");
  Corvane.windows.send("second-id", "main-id", params.text);
  await report("delivery", await received);
)js");
    const auto done = [](const TPageReport& report) { return report.Done; };
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) { WaitForReport(app, done, SecondForm); });
    ASSERT_TRUE(run.Finished) << run.Describe();
    const auto delivery = [](const char* formID, const char* senderFormID, const std::string& message) {
        return Object({{"FormID", json::Value::String(formID)},
                       {"SenderFormID", json::Value::String(senderFormID)},
                       {"Message", json::Value::String(message)}});
    };
    EXPECT_EQ(run.Result("delivery"), delivery("main-id", "second-id", text)) << run.Describe();
    EXPECT_EQ(run.WindowResult(SecondForm, "delivery"), delivery("second-id", "main-id", reply)) << run.Describe();
}

}  // namespace
}  // namespace corvane::e2e
