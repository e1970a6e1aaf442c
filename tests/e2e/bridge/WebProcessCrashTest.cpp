// The shared web process dies under the windows: each page comes back.

#include "e2e/harness/E2eTest.h"

#include <signal.h>

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

using TWebProcessCrashTest = TE2eTest;

// The web processes among the descendants of pid.
std::vector<pid_t> WebProcessesOf(pid_t pid) {
    std::vector<pid_t> found;
    std::vector<pid_t> parents{pid};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string self, name, state;
            pid_t ppid = 0;
            // "pid (comm) state ppid": the names here hold no spaces.
            if (!(stat >> self >> name >> state >> ppid) || ppid != parent) continue;
            const pid_t child = std::stoi(self);
            parents.push_back(child);
            if (name == "(WebKitWebProces)") found.push_back(child);
        }
    }
    return found;
}

TEST_F(TWebProcessCrashTest, ThePageIsLoadedAgainAndAnswered) {
    // Each load reports a number of its own, then an answer from the host.
    WriteScriptApp(R"js(
(async () => {
  await report("load", Math.random());
  const os = await Corvane.shell.osVersion({ timeoutMs: 10000 });
  await report("answered", typeof os === "object");
})();
)js");
    TAppProcess app({PackApp().string()}, WorkDir(), "app");
    const json::Value firstLoad = WaitForResult(app, "load");
    ASSERT_FALSE(firstLoad.isNull()) << "the page never loaded";
    ASSERT_FALSE(WaitForResult(app, "answered").isNull());

    const std::vector<pid_t> webProcesses = WebProcessesOf(app.Pid());
    ASSERT_FALSE(webProcesses.empty()) << "no web process found under the host";
    for (const pid_t pid : webProcesses) kill(pid, SIGKILL);

    const TPageReport again = WaitForReport(app, [&](const TPageReport& report) {
        return report.Result("load") != firstLoad && report.Result("answered") == json::Value::Boolean(true);
    });
    EXPECT_NE(again.Result("load"), firstLoad) << "the page was not loaded again";
    EXPECT_EQ(again.Result("answered"), json::Value::Boolean(true)) << "the reloaded page got no answer";
    EXPECT_TRUE(app.Running());
    app.Stop();
    EXPECT_THAT(app.Stderr(), HasSubstr("crashed; reloading the page"));
}

}  // namespace
}  // namespace corvane::e2e
