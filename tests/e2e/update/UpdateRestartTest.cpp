/*
 * Tests a self-update from start to finish: an application at version 1.0 downloads a package from
 * an HTTP server inside the test, replaces its own executable and restarts as 2.0. Both versions
 * are built from one application folder, first the new one, whose bytes go into the package, then
 * the old one, which is run. The restarted process is not the one the harness started, so the test
 * learns of it through a marker file and stops it by searching the process list.
 */
#include "base/FileIo.h"
#include "e2e/harness/E2eTest.h"
#include "services/update/PackageVerifier.h"
#include "support/ZipFixture.h"

#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Manifest(const std::string& version) {
    return R"({"MainForm": "main.json", "ProjectHTML": "index.html", "DebugMode": "", "AppLanguage": "EN",
  "IsTypescriptOrJavascript": true, "Version": ")" + version + R"("})";
}

// The new version says that it runs, then ends.
constexpr const char* NewVersionScript = R"(
Corvane.files.writeText(CorvaneTestConfig.params.marker, "2.0").then(() => Corvane.shell.terminate());
)";

// The old version checks, installs, and restarts once the update asks for it.
constexpr const char* OldVersionScript = R"(
(async () => {
  const url = CorvaneTestConfig.params.url;
  let restartNeeded = false;
  Corvane.update.onRestartNeeded(() => { restartNeeded = true; });
  await report("check", await Corvane.update.check(url, { log: true }));
  await report("outcome", await Corvane.update.install(url));
  await report("restartNeeded", restartNeeded);
  if (restartNeeded) Corvane.update.restart();
})();
)";

class UpdateRestartTest : public TE2eTest {
protected:
    void SetUp() override {
        TE2eTest::SetUp();
        // Runs on the server's threads and reads the map without a lock, so a test must fill it
        // before the application starts. The captured group is the path without its slash:
        // "/app.zip" looks up "app.zip".
        server.Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            const auto found = files.find(request.matches[1].str());
            if (found == files.end()) {
                response.status = 404;
            } else {
                response.set_content(found->second, "application/octet-stream");
            }
        });
        // Binding comes before the thread starts, so the port is known when SetUp returns and
        // Url() can use it.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(5ms);
    }

    void TearDown() override {
        // The order matters: the application is stopped while its executable's path can still be
        // matched, and stop() makes the listening call return, without which join() would block.
        StopInstalledApp();
        server.stop();
        thread.join();
        TE2eTest::TearDown();
    }

    // The restarted application runs in a session of its own, outside the
    // harness's reach; it is found by its executable.
    void StopInstalledApp() {
        const fs::path installed = WorkDir() / "test-app";
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code error;
            const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
            // Entries that are not processes have no exe link and set the error, so the name is
            // converted to a number only for a process running the installed file.
            if (!error && exe == installed) ::kill(std::stoi(entry.path().filename().string()), SIGTERM);
        }
    }

    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + name; }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::map<std::string, std::string> files;
};

TEST_F(UpdateRestartTest, PageInstallsTheNewVersionAndRestartsIntoIt) {
    const fs::path marker = WorkDir() / "new-version-ran.txt";
    fs::create_directories(WorkDir() / "tmp");
    SetEnvironment("TMPDIR", (WorkDir() / "tmp").string());
    // Both versions read the same parameters, the new one using the marker and the old one the
    // url.
    SetParam("marker", json::Value::String(marker.string()));
    SetParam("url", json::Value::String(Url("update.ini")));

    WriteScriptApp(NewVersionScript);
    WriteAppFile("Zyl.Web.Corvane.Resource.json", Manifest("2.0"));
    // The new executable's bytes are read at once, before the folder is turned back into version
    // 1.0 below.
    const std::string package = test::MakeZip({{"test-app", base::ReadWholeFile(PackApp().string())}});
    files["app.zip"] = package;
    // The checksum covers the zip as downloaded, not the executable inside it.
    files["update.ini"] = "[update_linux]\nnewfileversion=2.0\nlocalversion={APP}/test-app\n"
                          "[files_linux]\ncount=1\n"
                          "[file1_linux]\nurl=" + Url("app.zip") + "\nlocalversion=test-app\nfileversion=2.0\n"
                          "appupdate=1\nsha256=" + services::Sha256Hex(package) + "\n";

    WriteAppFile("test.js", OldVersionScript);
    WriteAppFile("Zyl.Web.Corvane.Resource.json", Manifest("1.0"));
    // The old version never calls reportDone(); it ends by restarting, so the run waits for its
    // exit.
    const TAppRun run = RunUntilExit(90s);
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    EXPECT_EQ(run.ExitStatus, 0) << run.Describe();
    EXPECT_EQ(run.Result("check"), json::Value::Boolean(true)) << run.Describe();
    EXPECT_EQ(run.Result("restartNeeded"), json::Value::Boolean(true)) << run.Describe();
    EXPECT_TRUE(run.PageErrors.empty()) << run.Describe();

    // The installed executable is the new one, and it came up.
    bool ran = false;
    for (auto end = std::chrono::steady_clock::now() + 90s; !ran && std::chrono::steady_clock::now() < end;) {
        // The file may exist before its text is written, so the content is compared as well.
        ran = fs::exists(marker) && base::ReadWholeFile(marker.string()) == "2.0";
        if (!ran) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(ran) << base::ReadWholeFile((WorkDir() / "tmp/appupdate.log").string());
    EXPECT_TRUE(fs::exists(WorkDir() / "tmp/test-app_"));
    EXPECT_FALSE(fs::exists(WorkDir() / "test-app_"));
}

}  // namespace
}  // namespace corvane::e2e
