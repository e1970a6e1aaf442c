// corvane-dev on a folder made by corvane-pack --init: the page runs unpacked,
// reloads when a file changes, and the server keeps to the folder.

#include "e2e/harness/E2eTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;

// Takes the place of the page's single app.js tag. The first two scripts run during parsing; the
// deferred ones run afterwards in this order, so probe.js finds both report() and the finished
// page.
constexpr std::string_view kTestScripts = R"(<script src="config.js"></script>
  <script src="report.js"></script>
  <script src="app.js" defer></script>
  <script src="probe.js" defer></script>)";

// Reports the page's heading and, once the host has answered the greeting's
// message, the system line; counts the loads of this page in its session.
constexpr std::string_view kProbe = R"(
const loads = Number(sessionStorage.getItem("loads") ?? 0) + 1;
sessionStorage.setItem("loads", String(loads));
const line = /** @type {HTMLElement} */ (document.getElementById("system"));
const heading = /** @type {HTMLElement} */ (document.querySelector("h1"));
const answered = () => line.textContent?.startsWith("Running on") ?? false;
async function send() {
  await report("loads", loads);
  await report("heading", heading.textContent);
  await report("system", line.textContent);
}
if (answered()) send();
else new MutationObserver(() => { if (answered()) send(); }).observe(line, { childList: true, subtree: true });
)";

// What the folder's server answers for paths that try to leave the folder.
constexpr std::string_view kEscapes = R"(
const paths = ["/INDEX.HTML", "/inside-link.html", "/..%2Foutside.txt", "/outside-link.txt",
               "/outside-folder-link/outside.txt"];
(async () => {
  for (const path of paths) await report(path, (await fetch(path)).status);
  await reportDone();
})();
)";

// Each test makes the application first and then writes its own probe.js, which the changed page
// loads last.
class DevModeTest : public TE2eTest {
protected:
    // A new application made by --init, with the test's scripts in its page.
    void InitApp() {
        ASSERT_EQ(RunTool({CORVANE_PACK_PATH, "--init", AppDir().string(), "--name", "Greeter"}, WorkDir()), 0);
        StageApp();
        std::string page = ReadTextFile(AppDir() / "index.html");
        const std::string appScript = R"(<script src="app.js" defer></script>)";
        // The tag must stand in the generated page exactly as written here. If it does not, the
        // assertion prints the page instead of replacing at an invalid position.
        const std::size_t at = page.find(appScript);
        ASSERT_NE(at, std::string::npos) << page;
        WriteAppFile("index.html", page.replace(at, appScript.size(), kTestScripts));
    }

    // Changes the first match and writes the file back, which is the change the running server
    // should notice. The text must be present: replacing at npos throws std::out_of_range.
    void ReplaceInPage(const std::string& from, const std::string& to) const {
        std::string page = ReadTextFile(AppDir() / "index.html");
        page.replace(page.find(from), from.size(), to);
        WriteAppFile("index.html", page);
    }
};

TEST_F(DevModeTest, ReloadsThePageWithTheChangedFile) {
    InitApp();
    WriteAppFile("probe.js", kProbe);
    TAppProcess app({CORVANE_DEV_PATH, AppDir().string()}, WorkDir(), "dev");

    // The probe sends "system" last, after "loads" and "heading", so once it is there the other
    // two are there as well.
    const auto answered = [](const TPageReport& report) { return report.Result("system").isString(); };
    const TPageReport first = WaitForReport(app, answered);
    ASSERT_TRUE(answered(first)) << app.Stderr();
    EXPECT_EQ(first.Result("heading"), json::Value::String("Hello from Greeter"));
    EXPECT_TRUE(first.Result("system").text().starts_with("Running on ")) << first.Result("system").text();
    EXPECT_EQ(first.Result("loads"), json::Value::Number(1));

    ReplaceInPage("Hello from", "Changed in");
    const json::Value changed = json::Value::String("Changed in Greeter");
    // The "system" result of the first load may still be in the report, so the new heading is
    // required too. The probe sends "loads" before "heading", so the count already belongs to the
    // reloaded page.
    const TPageReport second = WaitForReport(
        app, [&](const TPageReport& report) { return answered(report) && report.Result("heading") == changed; });
    EXPECT_EQ(second.Result("heading"), changed) << app.Stderr();
    // Compared with 1 rather than 2, so the test also holds if one write leads to more than one
    // reload.
    EXPECT_NE(second.Result("loads"), json::Value::Number(1));  // the same page, loaded again
    EXPECT_TRUE(app.Running());
    app.Stop();
}

TEST_F(DevModeTest, ServesNothingFromOutsideTheFolder) {
    InitApp();
    // The slash in "/..%2Foutside.txt" is encoded because fetch would resolve a plain "/../"
    // itself, and the server would never see the dots.
    WriteAppFile("probe.js", kEscapes);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // server starts.
    std::ofstream(WorkDir() / "outside.txt") << "not for the page";
    // This link's target lies inside the folder and must be served, which shows that links as such
    // are not refused. The two below lead outside, one to a file and one through a folder.
    fs::create_symlink(AppDir() / "index.html", AppDir() / "inside-link.html");
    fs::create_symlink(WorkDir() / "outside.txt", AppDir() / "outside-link.txt");
    fs::create_directory_symlink(WorkDir(), AppDir() / "outside-folder-link");
    TAppProcess app({CORVANE_DEV_PATH, AppDir().string()}, WorkDir(), "dev");

    // The page reports done after the last status, so all five results are present by then.
    const TPageReport report = WaitForReport(app, [](const TPageReport& report) { return report.Done; });
    ASSERT_TRUE(report.Done) << app.Stderr();
    const std::pair<std::string, int> expected[] = {
        {"/INDEX.HTML", 200},
        {"/inside-link.html", 200},
        {"/..%2Foutside.txt", 404},
        {"/outside-link.txt", 404},
        {"/outside-folder-link/outside.txt", 404},
    };
    // The results are stored under the requested path, which is also printed to show which one
    // failed.
    for (const auto& [path, status] : expected) EXPECT_EQ(report.Result(path), json::Value::Number(status)) << path;
    app.Stop();
}

}  // namespace
}  // namespace corvane::e2e
