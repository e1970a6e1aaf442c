// The tray icon as a panel meets it on the session bus: a watcher of the
// test's own takes the item's registration, reads its tooltip, image and
// menu, clicks the icon and chooses menu entries, and the page hears of each.

#include "e2e/desktop/TestWatcher.h"
#include "e2e/harness/E2eTest.h"

#include "json/Parser.h"

#include <gmock/gmock.h>

#include <chrono>
#include <optional>
#include <string>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

// The second test searches the host's stderr for this whole text. The first test rejects the
// shorter "no tray is available", so a changed ending would still be caught there.
constexpr const char* NoTrayLine = "corvane: no tray is available: the desktop has no StatusNotifierWatcher";

// The page reports every click on the icon and in the menu, in order, and
// finishes after params.clicks of them.
const char* const TrayPage = R"js(
const clicks = [];
async function heard(click) {
  clicks.push(click);
  await report("clicks", clicks);
  if (clicks.length === CorvaneTestConfig.params.clicks) await reportDone();
}
Corvane.tray.onClick(() => heard("icon"));
Corvane.tray.onMenuClick((click) => heard([click.index, click.checked]));
Corvane.tray.set({
  icon: "tray.ppm",
  hint: "Corvane tray",
  items: [
    { Caption: "Show" },
    { Caption: "-" },
    { Caption: "Size", Items: [
      { Caption: "Small", RadioItem: true, GroupIndex: 1, Checked: true },
      { Caption: "Large", RadioItem: true, GroupIndex: 1 }] },
    { Caption: "Locked", Enabled: false },
  ],
});
report("ready", true);
)js";

// A 4 x 4 image of one colour, in a format the image loader reads.
std::string SolidImage() {
    // The header of a binary PPM: width, height and the highest sample value. The raw pixels
    // follow straight after the last newline.
    std::string image = "P6\n4 4\n255\n";
    // 16 pixels of three bytes make 48 bytes. None of the three is zero, so appending them as a C
    // string loses nothing.
    for (int i = 0; i < 16; ++i) image += "\x33\x66\xcc";
    return image;
}

class TTrayTest : public TE2eTest {
protected:
    // The image's file name must match the icon named in TrayPage. A test that needs another page
    // writes its own over this one.
    void SetUp() override {
        TE2eTest::SetUp();
        WriteScriptApp(TrayPage);
        WriteAppFile("tray.ppm", SolidImage());
    }

    // The page sends its whole list of clicks each time, so the latest report is enough. The
    // comparison is "at least", because a further click may arrive between two looks at the
    // report.
    bool WaitForClicks(TAppProcess& app, std::size_t count) const {
        const TPageReport report = WaitForReport(app, [&](const TPageReport& r) {
            const json::Value clicks = r.Result("clicks");
            return clicks.isArray() && clicks.items().size() >= count;
        });
        // The wait hands back a report whether or not the condition held, so the condition is
        // checked again to turn it into an answer.
        return report.Result("clicks").isArray() && report.Result("clicks").items().size() >= count;
    }

    // Fetches a new layout on each call, so calls before and after a click can be compared.
    // Nothing is returned when the layout or the entry is missing.
    static std::optional<int> ToggleState(const TTestWatcher& watcher, const std::string& item, const char* label) {
        g_autoptr(GVariant) layout = watcher.MenuLayout(item);
        if (!layout) return std::nullopt;
        const TMenuEntry entry = FindMenuEntry(layout, label);
        if (!entry.Properties) return std::nullopt;
        // A lookup that fails leaves this value alone, so -1 means an entry without an integer
        // "toggle-state", apart from 0 for off and 1 for on.
        gint32 state = -1;
        g_variant_lookup(entry.Properties, "toggle-state", "i", &state);
        g_variant_unref(entry.Properties);
        return state;
    }
};

// The lambda plays the panel while the app runs and stores what it saw in the locals; most values
// are compared after the run. A failed ASSERT inside leaves the lambda alone, which is why the
// item is checked again afterwards.
TEST_F(TTrayTest, APanelReadsTheItemAndItsClicksReachThePage) {
    // The three are the icon, "Large" and "Show". The click on "Locked" must not count, or the
    // page would finish too early with a different list.
    SetParam("clicks", json::Value::Number(3));
    // Made before the app starts, so the host finds a watcher at once and has no reason to write
    // the line about a missing tray.
    TTestWatcher watcher;
    std::optional<std::string> item;
    std::string hint;
    std::vector<std::pair<int, gsize>> pixmaps;  // size, bytes
    std::string firstPixel;
    std::optional<int> smallBefore, smallAfter, largeAfter;
    bool lockedEnabled = true;

    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        if (WaitForResult(app, "ready").isNull()) return;
        item = watcher.WaitForItem(40s);
        ASSERT_TRUE(item.has_value());

        g_autoptr(GVariant) toolTip = watcher.ItemProperty(*item, "ToolTip");
        ASSERT_NE(toolTip, nullptr);
        const gchar* title = nullptr;
        // Child 2 of the tooltip structure is its title. "&s" lends a pointer into toolTip, so the
        // text is copied into hint before the variant is released.
        g_variant_get_child(toolTip, 2, "&s", &title);
        hint = title;

        // Trays on GDBus proxies read the item through its owner's unique name.
        g_autoptr(GVariant) byOwner = watcher.ItemProperty(watcher.Owner(*item), "ToolTip");
        ASSERT_NE(byOwner, nullptr);
        EXPECT_TRUE(g_variant_equal(byOwner, toolTip));

        g_autoptr(GVariant) icon = watcher.ItemProperty(*item, "IconPixmap");
        ASSERT_NE(icon, nullptr);
        for (gsize i = 0; i < g_variant_n_children(icon); ++i) {
            gint32 width = 0, height = 0;
            g_autoptr(GVariant) bytes = nullptr;
            // "@ay" hands out the byte array as a variant of its own, which is released at the end
            // of each pass. The data pointer below is valid just as long.
            g_variant_get_child(icon, i, "(ii@ay)", &width, &height, &bytes);
            gsize length = 0;
            const auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &length, 1));
            // The height is not stored, but the byte count covers it: a 16 pixel square at four
            // bytes a pixel must give 1024.
            pixmaps.emplace_back(width, length);
            if (i == 0 && length >= 4) firstPixel.assign(data, 4);
        }

        // Read before any click, while "Small" still has the check mark the page gave it.
        smallBefore = ToggleState(watcher, *item, "Small");
        g_autoptr(GVariant) layout = watcher.MenuLayout(*item);
        ASSERT_NE(layout, nullptr);
        const TMenuEntry locked = FindMenuEntry(layout, "Locked");
        ASSERT_NE(locked.Properties, nullptr);
        g_variant_lookup(locked.Properties, "enabled", "b", &lockedEnabled);
        g_variant_unref(locked.Properties);

        ASSERT_TRUE(watcher.CallItem(*item, "Activate", g_variant_new("(ii)", 10, 20)));
        // Waiting here before the next click keeps the order fixed, since the final list is
        // compared in order.
        ASSERT_TRUE(WaitForClicks(app, 1));
        // The disabled entry is refused; the radio entry and Show are reported.
        ASSERT_TRUE(watcher.ClickMenuEntry(*item, "Locked"));
        // Both radio entries have GroupIndex 1, so checking "Large" must also clear "Small". The
        // states are read again once the page has heard the click.
        ASSERT_TRUE(watcher.ClickMenuEntry(*item, "Large"));
        ASSERT_TRUE(WaitForClicks(app, 2));
        smallAfter = ToggleState(watcher, *item, "Small");
        largeAfter = ToggleState(watcher, *item, "Large");
        ASSERT_TRUE(watcher.ClickMenuEntry(*item, "Show"));
        ASSERT_TRUE(WaitForClicks(app, 3));
    });

    ASSERT_TRUE(item.has_value()) << run.Describe();
    EXPECT_EQ(hint, "Corvane tray");
    EXPECT_EQ(pixmaps, (std::vector<std::pair<int, gsize>>{{16, 16 * 16 * 4}, {22, 22 * 22 * 4}, {32, 32 * 32 * 4}, {48, 48 * 48 * 4}}));
    // The source image has one colour, so scaling it up from 4 x 4 leaves the first pixel at 33 66
    // cc, with an opaque alpha byte in front.
    EXPECT_EQ(firstPixel, std::string("\xff\x33\x66\xcc", 4));  // ARGB, most significant byte first
    EXPECT_FALSE(lockedEnabled);
    EXPECT_EQ(smallBefore, 1);
    EXPECT_EQ(smallAfter, 0);
    EXPECT_EQ(largeAfter, 1);
    // Menu indexes count from zero and include the separator: "Size" is entry 2 and "Large" its
    // entry 1, giving "2-1". "Locked" would have appeared as "3".
    EXPECT_EQ(run.Result("clicks"), *json::Parse(R"(["icon", ["2-1", true], ["0", false]])")) << run.Describe();
    EXPECT_THAT(run.Stderr, Not(HasSubstr("no tray is available")));
    // The item leaves the bus with its window.
    EXPECT_FALSE(watcher.HasOwner(*item));
}

// Here the watcher comes late: it is created inside the lambda, after the host has complained, and
// gives the name up when the lambda ends.
TEST_F(TTrayTest, WithoutAWatcherTheHostSaysSoAndRegistersWhenOneStarts) {
    SetParam("clicks", json::Value::Number(1));
    std::optional<std::string> item;
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        if (WaitForResult(app, "ready").isNull()) return;
        // The watcher must not start before this line is seen, or the host could find it and never
        // write the line.
        ASSERT_TRUE(PollUntil([&] { return app.Stderr().find(NoTrayLine) != std::string::npos; }, 40s)) << app.Stderr();
        TTestWatcher watcher;
        item = watcher.WaitForItem(40s);
        if (item) watcher.CallItem(*item, "Activate", g_variant_new("(ii)", 0, 0));
        WaitForClicks(app, 1);
    });
    ASSERT_TRUE(item.has_value()) << run.Describe();
    EXPECT_EQ(run.Result("clicks"), *json::Parse(R"(["icon"])")) << run.Describe();
    // One line, once.
    const auto first = run.Stderr.find(NoTrayLine);
    // Must come before the second search: npos + 1 wraps to 0, which would search from the start
    // again.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(run.Stderr.find(NoTrayLine, first + 1), std::string::npos) << run.Stderr;
}

// Each window has an item of its own; a click on the second window's icon closes that window.
const char* const TwoWindowsPage = R"js(
(async () => {
  const second = Corvane.windows.currentFormClass() !== "";
  Corvane.tray.onClick(() => { if (second) Corvane.windows.close("TForm2"); });
  Corvane.tray.set({ hint: second ? "second" : "main" });
  if (second) return;
  Corvane.windows.onClosed((data) => { if (data.FormClass === "TForm2") reportDone(); });
  await Corvane.windows.open("TForm2", "Unit1", null, { timeoutMs: 30000 });
  await report("ready", true);
})();
)js";

// The same script runs in both windows and sets a different hint in each, which is how the test
// tells their items apart.
TEST_F(TTrayTest, ClosingAWindowTakesItsItemOffTheBus) {
    WriteScriptApp(TwoWindowsPage);
    WriteAppFile("Unit1.TForm2.json", R"({"Caption": "Second window", "Width": 420, "Height": 300})");
    TTestWatcher watcher;
    std::string mainItem, secondItem;
    bool secondGone = false, mainStays = false;
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        if (WaitForResult(app, "ready").isNull()) return;
        // "ready" comes from the main window once the second is open, but the second window's item
        // may register later, so both are waited for.
        ASSERT_TRUE(PollUntil([&] { return watcher.Items().size() >= 2; }, 40s));
        for (const std::string& item : watcher.Items()) {
            g_autoptr(GVariant) toolTip = watcher.ItemProperty(item, "ToolTip");
            ASSERT_NE(toolTip, nullptr);
            const gchar* title = nullptr;
            g_variant_get_child(toolTip, 2, "&s", &title);
            (std::string(title) == "second" ? secondItem : mainItem) = item;
        }
        ASSERT_FALSE(secondItem.empty());
        ASSERT_TRUE(watcher.CallItem(secondItem, "Activate", g_variant_new("(ii)", 0, 0)));
        secondGone = PollUntil([&] { return !watcher.HasOwner(secondItem); }, 40s);
        // Read while still inside the lambda, because the main window's item goes too once the run
        // is over.
        mainStays = watcher.HasOwner(mainItem);
    });
    // The page reports done when it hears that TForm2 closed, so finishing also proves that the
    // main window got that event.
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_NE(mainItem, secondItem);
    EXPECT_TRUE(secondGone);
    EXPECT_TRUE(mainStays);
}

TEST_F(TTrayTest, TheDemoShowsItsIconFromItsOwnServer) {
    TTestWatcher watcher;
    // The demo keeps its settings under the data folder: a fresh one here.
    TAppProcess demo({CORVANE_E2E_DEMO}, WorkDir(), "demo", {{"XDG_DATA_HOME", (WorkDir() / "data").string()}});
    const std::optional<std::string> item = watcher.WaitForItem(60s);
    ASSERT_TRUE(item.has_value()) << demo.Stderr();
    g_autoptr(GVariant) toolTip = watcher.ItemProperty(*item, "ToolTip");
    ASSERT_NE(toolTip, nullptr);
    const gchar* title = nullptr;
    g_variant_get_child(toolTip, 2, "&s", &title);
    EXPECT_STREQ(title, "Corvane Demo");
    // The image came over http from the demo's resource server: its centre is opaque.
    g_autoptr(GVariant) icon = watcher.ItemProperty(*item, "IconPixmap");
    ASSERT_NE(icon, nullptr);
    // Fatal on a mismatch, because child 3, the 48 pixel image, is read next by its index.
    ASSERT_EQ(g_variant_n_children(icon), 4u);
    gint32 size = 0;
    g_autoptr(GVariant) bytes = nullptr;
    g_variant_get_child(icon, 3, "(ii@ay)", &size, &size, &bytes);
    gsize length = 0;
    const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &length, 1));
    ASSERT_EQ(length, 48u * 48u * 4u);
    // Row 24, column 24 is pixel 24 * 48 + 24 = 1176, so its alpha byte lies at 4704, the first of
    // the four ARGB bytes.
    EXPECT_EQ(argb[(24 * 48 + 24) * 4], 0xff);
    g_autoptr(GVariant) layout = watcher.MenuLayout(*item);
    ASSERT_NE(layout, nullptr);
    const TMenuEntry quit = FindMenuEntry(layout, "Quit");
    EXPECT_NE(quit.Properties, nullptr);
    if (quit.Properties) g_variant_unref(quit.Properties);
    demo.Stop();
}

}  // namespace
}  // namespace corvane::e2e
