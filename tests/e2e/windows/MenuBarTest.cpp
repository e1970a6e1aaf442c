// The default menu bar of debug mode, read from outside the host through the
// accessibility bus as assistive tools see it: texts by "AppLanguage" and the
// shortcuts that GTK reports for them.

#include "e2e/harness/E2eTest.h"

#include "json/Parser.h"

#include <gmock/gmock.h>

#include <chrono>
#include <optional>
#include <string>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;
constexpr auto ScriptLimit = 40s;

// As menu-bar.py prints it: [{"name", "items": [{"name", "shortcut"}]}]. The
// application-menu position has neither text nor entries and does not
// appear. A script project's support item is "Support" and has no shortcut.
const char* const GermanMenuBar = R"([
  {"name": "Ansicht", "items": [{"name": "Neu laden", "shortcut": "F5"}]},
  {"name": "Fenster", "items": [{"name": "Minimieren", "shortcut": "<Primary>m"},
                                {"name": "Schließen", "shortcut": "<Primary>w"}]},
  {"name": "Hilfe", "items": [{"name": "Über", "shortcut": "<Primary>h"},
                              {"name": "Support", "shortcut": ""}]}])";

const char* const FrenchMenuBar = R"([
  {"name": "Aperçu", "items": [{"name": "Recharger", "shortcut": "F5"}]},
  {"name": "Fenêtre", "items": [{"name": "Minimiser", "shortcut": "<Primary>m"},
                                {"name": "Fermer", "shortcut": "<Primary>w"}]},
  {"name": "Aide", "items": [{"name": "A propos de", "shortcut": "<Primary>h"},
                             {"name": "Support", "shortcut": ""}]}])";

class TMenuBarTest : public TE2eTest {
protected:
    // Runs a script project with these manifest values and returns its menu bar as menu-bar.py reads it.
    void ExpectMenuBar(const std::string& debugMode, const std::string& appLanguage, const char* expected) {
        WriteScriptApp(R"js(
(async () => {
  await report("identity", await Corvane.windows.ready({ timeoutMs: 20000 }));
  await reportDone();
})();
)js");
        WriteAppFile("Zyl.Web.Corvane.Resource.json", R"({
  "MainForm": "main.json",
  "ProjectHTML": "index.html",
  "DebugMode": ")" + debugMode + R"(",
  "AppLanguage": ")" + appLanguage + R"(",
  "IsTypescriptOrJavascript": true,
  "PackagerVersion": "1.0.0"
}
)");
        // The virtual display's wrapper keeps GTK off the accessibility bus; this host must be on it.
        SetEnvironment("NO_AT_BRIDGE", std::nullopt);

        std::optional<std::string> menuBar;
        const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
            if (WaitForResult(app, "identity").isNull()) return;
            // Debian's interpreter, which has the accessibility bindings.
            menuBar = ToolOutput({"/usr/bin/python3", CORVANE_E2E_MENU_BAR_SCRIPT, std::to_string(app.Pid())},
                                 WorkDir(), ScriptLimit);
        });
        ASSERT_TRUE(run.Finished) << "the page did not start\n" << run.Describe();
        ASSERT_TRUE(menuBar.has_value()) << "menu-bar.py failed: " << ReadTextFile(WorkDir() / "python3.stderr");
        const std::optional<json::Value> read = json::Parse(*menuBar);
        ASSERT_TRUE(read.has_value()) << *menuBar;
        EXPECT_EQ(*read, *json::Parse(expected));
    }
};

TEST_F(TMenuBarTest, DebugModeInGermanHasTheGermanTextsAndTheShortCuts) {
    ExpectMenuBar("enabled", "DE", GermanMenuBar);
}

TEST_F(TMenuBarTest, LanguageCodeInSmallLettersStillChoosesFrench) {
    ExpectMenuBar("enabled", "fr", FrenchMenuBar);
}

TEST_F(TMenuBarTest, WithoutDebugModeThereIsNoMenuBar) {
    ExpectMenuBar("", "DE", "[]");
}

}  // namespace
}  // namespace corvane::e2e
