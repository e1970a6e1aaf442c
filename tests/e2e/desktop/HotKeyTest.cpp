// Global shortcuts met as a user meets them: keys typed with xdotool reach
// the page whichever window has the keyboard, once per press, not after the
// page gave the shortcut up, and still after the keyboard layout changed.
// The test also plays another program that holds a combination.

#include "e2e/harness/E2eTest.h"

#include "json/Parser.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gmock/gmock.h>

#include <chrono>
#include <string>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// Ctrl+Shift+K counts and is given up after its first press, when
// Ctrl+Shift+J comes in as a marker; Ctrl+Shift+Z serves the layout change
// and the lock keys; Ctrl+Shift+L is held by another program.
const char* const HotKeyPage = R"js(
const presses = [];
// Messages are handled in order: once this is answered, the shortcuts sent
// before it are registered, and the test's probe cannot race the host for a key.
const hostCaughtUp = () => Corvane.shell.osVersion({ timeoutMs: 30000 });
async function heard(name) {
  presses.push(name);
  await report("presses", presses);
  if (name === "K") {
    Corvane.shortcuts.remove("Ctrl+Shift+K");
    Corvane.shortcuts.add("Ctrl+Shift+J", () => heard("J"));
    await hostCaughtUp();
    await report("replaced", true);
  }
  if (presses.length === 4) await reportDone();
}
Corvane.shortcuts.add("CmdOrCtrl+Shift+K", () => heard("K"));
Corvane.shortcuts.add("Ctrl+Shift+Z", () => heard("Z"));
Corvane.shortcuts.add("Ctrl+Shift+L", () => heard("L"));
hostCaughtUp().then(() => report("ready", true));
)js";

// An X11 connection of the test: the other program.
class TXClient {
public:
    TXClient() : FDisplay(XOpenDisplay(nullptr)) {}
    ~TXClient() {
        if (FDisplay) XCloseDisplay(FDisplay);
    }
    TXClient(const TXClient&) = delete;
    TXClient& operator=(const TXClient&) = delete;

    bool Open() const { return FDisplay != nullptr; }

    // Grabs the key of `symbol` with Control and Shift on the root window; false when another client holds it.
    bool Grab(KeySym symbol) {
        const int code = XKeysymToKeycode(FDisplay, symbol);
        FFailed = false;
        const auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
            if (error->error_code == BadAccess) FFailed = true;
            return 0;
        });
        XGrabKey(FDisplay, code, ControlMask | ShiftMask, DefaultRootWindow(FDisplay), False, GrabModeAsync,
                 GrabModeAsync);
        XSync(FDisplay, False);
        XSetErrorHandler(previous);
        return !FFailed;
    }

private:
    Display* FDisplay;
    static inline bool FFailed = false;
};

// Whether the host holds Ctrl+Shift+`symbol` now, on the layout of now.
bool HostHolds(KeySym symbol) {
    TXClient probe;  // a fresh connection reads the current layout
    return probe.Open() && !probe.Grab(symbol);
}

class THotKeyTest : public TE2eTest {
protected:
    void TearDown() override {
        RunTool({"setxkbmap", "us"}, WorkDir());
        TE2eTest::TearDown();
    }

    void Type(const char* keys) const { ASSERT_EQ(RunTool({"xdotool", "key", keys}, WorkDir()), 0); }

    bool WaitForPresses(TAppProcess& app, std::size_t count) const {
        const TPageReport report = WaitForReport(app, [&](const TPageReport& r) {
            const json::Value presses = r.Result("presses");
            return presses.isArray() && presses.items().size() >= count;
        });
        return report.Result("presses").isArray() && report.Result("presses").items().size() >= count;
    }
};

TEST_F(THotKeyTest, PressesReachThePageOnceAndFollowTheLayout) {
    TXClient otherProgram;
    ASSERT_TRUE(otherProgram.Open());
    ASSERT_TRUE(otherProgram.Grab(XK_l));
    WriteScriptApp(HotKeyPage);

    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        if (WaitForResult(app, "ready").isNull()) return;
        ASSERT_TRUE(PollUntil([] { return HostHolds(XK_k) && HostHolds(XK_z); }, 40s));
        Type("ctrl+shift+k");
        ASSERT_TRUE(WaitForPresses(app, 1));
        if (WaitForResult(app, "replaced").isNull()) return;
        ASSERT_TRUE(PollUntil([] { return HostHolds(XK_j); }, 40s));
        // K is given up: only the marker after it is heard.
        Type("ctrl+shift+k");
        Type("ctrl+shift+j");
        ASSERT_TRUE(WaitForPresses(app, 2));
        // On a German layout Z sits where Y sits in the US.
        ASSERT_EQ(RunTool({"setxkbmap", "de"}, WorkDir()), 0);
        ASSERT_TRUE(PollUntil([] { return HostHolds(XK_z); }, 40s));
        Type("ctrl+shift+z");
        ASSERT_TRUE(WaitForPresses(app, 3));
        // With Caps Lock and Num Lock on, the same press.
        Type("Caps_Lock");
        Type("Num_Lock");
        Type("ctrl+shift+z");
        Type("Caps_Lock");
        Type("Num_Lock");
    });

    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("presses"), *json::Parse(R"(["K", "J", "Z", "Z"])")) << run.Describe();
    EXPECT_THAT(run.Stderr, HasSubstr("corvane: the global shortcut Ctrl+Shift+L was not registered: another program holds it."));
}

}  // namespace
}  // namespace corvane::e2e
