// Menus a page defines, met as a user and assistive tools meet them: the
// menu bar read and chosen through the accessibility bus, the context menu
// chosen by keyboard, and the events the page hears of each choice.

#include "e2e/harness/E2eTest.h"

#include "json/Parser.h"

#include <gmock/gmock.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;
constexpr auto ToolLimit = 40s;

// The page replaces the default menu bar of debug mode with its own, reports
// every click, opens a context menu after the fourth and finishes after the fifth.
const char* const MenuPage = R"js(
const clicks = [];
Corvane.on(Corvane.MessageID.NM_POPUPMENU_OPEN, () => report("popupOpening", clicks.length));
Corvane.menu.onClick(async (click) => {
  clicks.push([click.menu, click.index, click.checked]);
  await report("clicks", clicks);
  if (clicks.length === 4) {
    Corvane.menu.popup([{ Caption: "Cut" }, { Caption: "-" }, { Caption: "Copy" }], { x: 300, y: 200 });
  }
  if (clicks.length === 5) await reportDone();
});
Corvane.menu.setMenuBar([
  { Caption: "File", Items: [
    { Caption: "Open" }, { Caption: "-" },
    { Caption: "Recent", Items: [{ Caption: "a.txt" }, { Caption: "b.txt" }] }] },
  { Caption: "View", Items: [
    { Caption: "Word wrap", AutoCheck: true },
    { Caption: "Small", RadioItem: true, AutoCheck: true, GroupIndex: 1, Checked: true },
    { Caption: "Large", RadioItem: true, AutoCheck: true, GroupIndex: 1 },
    { Caption: "Locked", Enabled: false },
    { Caption: "Hidden", Visible: false }] },
  { Caption: "Über" },
]);
report("ready", true);
)js";

// As menu-item.py prints it once the three choices in View and File are made.
const char* const ChosenTree = R"([
  {"name": "File", "role": "menu", "checked": false, "enabled": true, "items": [
    {"name": "Open", "role": "menu item", "checked": false, "enabled": true},
    {"name": "", "role": "separator", "checked": false, "enabled": true},
    {"name": "Recent", "role": "menu", "checked": false, "enabled": true, "items": [
      {"name": "a.txt", "role": "menu item", "checked": false, "enabled": true},
      {"name": "b.txt", "role": "menu item", "checked": false, "enabled": true}]}]},
  {"name": "View", "role": "menu", "checked": false, "enabled": true, "items": [
    {"name": "Word wrap", "role": "check menu item", "checked": true, "enabled": true},
    {"name": "Small", "role": "radio menu item", "checked": false, "enabled": true},
    {"name": "Large", "role": "radio menu item", "checked": true, "enabled": true},
    {"name": "Locked", "role": "menu item", "checked": false, "enabled": false}]},
  {"name": "Über", "role": "menu item", "checked": false, "enabled": true}])";

class TPageMenuTest : public TE2eTest {
protected:
    std::optional<std::string> MenuItemTool(TAppProcess& app, std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"/usr/bin/python3", CORVANE_E2E_MENU_ITEM_SCRIPT, std::to_string(app.Pid())});
        return ToolOutput(arguments, WorkDir(), ToolLimit);
    }

    // Waits until the page has reported `count` clicks.
    bool WaitForClicks(TAppProcess& app, std::size_t count) const {
        const TPageReport report = WaitForReport(app, [&](const TPageReport& r) {
            const json::Value clicks = r.Result("clicks");
            return clicks.isArray() && clicks.items().size() >= count;
        });
        return report.Result("clicks").isArray() && report.Result("clicks").items().size() >= count;
    }
};

TEST_F(TPageMenuTest, ChoicesInTheMenuBarAndTheContextMenuReachThePage) {
    WriteScriptApp(MenuPage);
    WriteAppFile("Zyl.Web.Corvane.Resource.json", R"({
  "MainForm": "main.json",
  "ProjectHTML": "index.html",
  "DebugMode": "enabled",
  "AppLanguage": "EN",
  "IsTypescriptOrJavascript": true,
  "PackagerVersion": "1.0.0"
}
)");
    // The virtual display's wrapper keeps GTK off the accessibility bus; this host must be on it.
    SetEnvironment("NO_AT_BRIDGE", std::nullopt);

    std::optional<std::string> tree;
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        if (WaitForResult(app, "ready").isNull()) return;
        // One inside a submenu that is not open, two marks, and a top-level leaf.
        for (const char* path : {"File/Recent/b.txt", "View/Word wrap", "View/Large", "Über"}) {
            ASSERT_TRUE(MenuItemTool(app, {"choose", path})) << path;
        }
        ASSERT_TRUE(WaitForClicks(app, 4));
        tree = MenuItemTool(app, {"tree"});
        if (WaitForResult(app, "popupOpening").isNull()) return;
        // The context menu has the keyboard: the separator is skipped.
        RunTool({"xdotool", "key", "--delay", "100", "Down", "Down", "Return"}, WorkDir());
    });

    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("popupOpening"), json::Value::Number(4));
    EXPECT_EQ(run.Result("clicks"), *json::Parse(R"([
      ["menuBar", "0-2-1", false], ["menuBar", "1-0", true], ["menuBar", "1-2", true], ["menuBar", "2", false],
      ["popup", "2", false]])"));
    ASSERT_TRUE(tree.has_value()) << ReadTextFile(WorkDir() / "python3.stderr");
    EXPECT_EQ(*json::Parse(*tree), *json::Parse(ChosenTree));
}

}  // namespace
}  // namespace corvane::e2e
