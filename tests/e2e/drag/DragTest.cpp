// A file dragged out of the page (262) as another application receives it:
// the test holds the mouse button down on the page, which starts the drag,
// and lets go over a window of its own that accepts file drops.

#include "e2e/harness/E2eTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;
constexpr auto DropLimit = 20s;

// run-under-xvfb's screen is 1280x1024 and no window manager moves windows:
// the test window (640x480) is centred on it, the drop target (200x200) put
// in its top left corner, clear of it.
constexpr const char* PageX = "640";
constexpr const char* PageY = "512";
constexpr const char* TargetLeft = "40";
constexpr const char* TargetTop = "40";
constexpr const char* TargetX = "140";
constexpr const char* TargetY = "140";

// A name that g_file_get_uri percent-encodes: a space and non-ASCII letters.
constexpr const char* FileName = "Grüße und Küsse.txt";
constexpr const char* EncodedFileName = "Gr%C3%BC%C3%9Fe%20und%20K%C3%BCsse.txt";

// The whole page starts the file drag: on "mousedown", as meant, or on
// "dragstart" of an element WebKit drags itself, whose drag the host cancels
// (WebKit then ends it: "dragend").
const char* const DragPage = R"js(
const { path, startOn } = CorvaneTestConfig.params;
const area = document.createElement("div");
area.style.cssText = "position: fixed; inset: 0;";
area.draggable = startOn === "dragstart";
area.addEventListener(startOn, async (event) => {
  if (event.button !== 0) return;
  if (startOn === "mousedown") event.preventDefault();
  Corvane.files.startDrag(path);
  await report("dragStarted", true);
  if (startOn === "mousedown") await reportDone();
});
area.addEventListener("dragend", async () => {
  await report("pageDragEnded", true);
  await reportDone();
});
document.body.appendChild(area);
report("ready", true);
)js";

class TFileDragTest : public TE2eTest {
protected:
    // Drags `path` from the page onto the drop target, which must receive `uri` alone.
    void ExpectDropOf(const std::filesystem::path& path, const std::string& uri, const char* startOn = "mousedown") {
        SetParam("path", json::Value::String(path.string()));
        SetParam("startOn", json::Value::String(startOn));
        WriteScriptApp(DragPage);
        TAppProcess target({CORVANE_E2E_DROP_TARGET, TargetLeft, TargetTop}, WorkDir(), "drop-target");

        const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
            ASSERT_TRUE(PollUntil([&] { return target.Stdout() == "ready\n"; }, DropLimit)) << target.Stderr();
            ASSERT_FALSE(WaitForResult(app, "ready").isNull());
            ASSERT_EQ(RunTool({"xdotool", "mousemove", PageX, PageY, "mousedown", "1"}, WorkDir()), 0);
            // "dragstart" needs the pointer to move; stay over the page until
            // the page has asked and, there, WebKit's drag is gone.
            const char* const started = startOn == std::string_view("dragstart") ? "pageDragEnded" : "dragStarted";
            ASSERT_TRUE(PollUntil([&] {
                RunTool({"xdotool", "mousemove_relative", "2", "2"}, WorkDir());
                return !WaitForResult(app, started, {}, 1s).isNull();
            }, DropLimit));
            // A drag follows only the moves made once it has begun, so keep moving.
            const bool over = PollUntil([&] {
                RunTool({"xdotool", "mousemove", TargetX, TargetY, "mousemove_relative", "1", "1"}, WorkDir());
                return target.Stdout().find("over\n") != std::string::npos;
            }, DropLimit);
            RunTool({"xdotool", "mouseup", "1"}, WorkDir());
            ASSERT_TRUE(over) << target.Stdout() << target.Stderr();
            target.WaitForExit(DropLimit);
        });

        ASSERT_TRUE(run.Finished) << run.Describe();
        EXPECT_EQ(target.ExitStatus(), 0) << target.Stderr();
        EXPECT_EQ(target.Stdout(), "ready\nover\n" + uri + "\n") << target.Stderr();
    }
};

// The test's folder needs no percent-encoding: the temporary folder, then letters and digits.
TEST_F(TFileDragTest, DropTargetReceivesTheFileUri) {
    const auto path = WorkDir() / FileName;
    std::ofstream(path) << "Hallo";
    ExpectDropOf(path, "file://" + WorkDir().string() + "/" + EncodedFileName);
}

TEST_F(TFileDragTest, FileDragReplacesTheDragWebKitBegan) {
    const auto path = WorkDir() / FileName;
    std::ofstream(path) << "Hallo";
    ExpectDropOf(path, "file://" + WorkDir().string() + "/" + EncodedFileName, "dragstart");
}

TEST_F(TFileDragTest, PathNamingNothingIsDraggedAllTheSame) {
    ExpectDropOf(WorkDir() / "nowhere" / FileName, "file://" + WorkDir().string() + "/nowhere/" + EncodedFileName);
}

}  // namespace
}  // namespace corvane::e2e
