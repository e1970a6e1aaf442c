// Time from a finished write of a watched file until the page has the change
// message (45), polling alone and polling with the GIO watcher. The page
// echoes every message back, and the echo's arrival stops the clock.
//
// Usage: corvane-bench-file-monitor [ROUNDS]   (needs a display)

#include "bridge/Connector.h"
#include "bridge/Protocol.h"
#include "json/Base64.h"
#include "json/Value.h"
#include "json/Writer.h"
#include "platform/Platform.h"
#include "platform/gtk/GioFileWatcher.h"
#include "platform/gtk/GtkApplication.h"
#include "services/files/FileHandlers.h"
#include "webview/WebBrowser.h"
#include "webview/WebBrowserServices.h"
#include "webview/gtk/GtkWebBrowserService.h"

#include <glib.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace corvane;
using TClock = std::chrono::steady_clock;

namespace {

constexpr const char* kEchoPage = R"(<script>
function ReceiveMessageFromCorvane(text) {
  const message = JSON.parse(atob(text));
  window.webkit.messageHandlers.ZylCorvane.postMessage(
    btoa(JSON.stringify({MessageID: 1024, MessageData: message.MessageData})));
}
</script>)";
// The echo page loads as a page of this origin, which is the bench's own, so
// that its posts reach the connector; no server answers there.
constexpr const char* kEchoOrigin = "http://echo.bench";

// Runs the main loop until `done` or until `limit` has passed; false on timeout.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = TClock::now() + limit;
    bool expired = false;
    const guint guard = g_timeout_add(static_cast<guint>(limit.count()),
                                      [](gpointer flag) -> gboolean {
                                          *static_cast<bool*>(flag) = true;
                                          return G_SOURCE_REMOVE;
                                      },
                                      &expired);
    while (!done() && !expired && TClock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(guard);
    return done();
}

struct TResult {
    std::vector<double> LatenciesMs;
    int Lost = 0;   // writes that no change message followed
    int Extra = 0;  // change messages beyond one per write
};

// One page with its connector; each round writes the watched file after a
// random pause of 1 to 3 s, so that every write lands in a new second and at
// a random point of the 2 s poll. The file is rewritten in place, or written
// beside and renamed over it as editors do.
TResult Measure(const std::string& name, bool withWatcher, bool byRename, int rounds) {
    platform::ReplaceService(&platform::TPlatformServices::FileWatchers,
                             withWatcher ? platform::TFileWatcherFactory(platform::gtk::CreateGioFileWatcher)
                                         : platform::TFileWatcherFactory());
    auto window = platform::Application().CreateWindow();
    auto browser = std::make_unique<webview::TZylWynWebBrowser>();
    auto connector = std::make_unique<bridge::TCorvaneConnector>();
    bool loaded = false;
    int echoes = 0;
    TClock::time_point lastEcho;
    browser->OnNavigateComplete = [&](const auto&) { loaded = true; };
    browser->SetParent(window.get());
    window->Show();
    connector->SetBrowser(browser.get());
    connector->SetIsTypescript(true);
    connector->OnMessage = [&](bridge::TCorvaneConnector&, int id, const json::Value&) {
        if (id != bridge::NM_USER) return;
        ++echoes;
        lastEcho = TClock::now();
    };
    webkit_web_view_load_html(static_cast<WebKitWebView*>(browser->NativeBrowser()), kEchoPage,
                              (std::string(kEchoOrigin) + "/").c_str());
    RunUntil([&] { return loaded; }, std::chrono::seconds(30));

    // Warms the page up, so the first round does not pay for it.
    connector->SendWebMessage(bridge::NM_USER, json::Value::MakeObject());
    RunUntil([&] { return echoes == 1; }, std::chrono::seconds(10));

    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("corvane-bench-monitor-" + std::to_string(::getpid()));
    std::filesystem::remove(file);
    json::Value add = json::Value::MakeObject();
    add.add("MessageID", json::Value::Number(bridge::NM_FILEWATCH_ADD));
    json::Value data = json::Value::MakeObject();
    data.add("Path", json::Value::String(file.string()));
    add.add("MessageData", std::move(data));
    connector->BridgeObject().SetObjectMessage(json::EncodeBase64Line(json::WriteAscii(add)));

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pauseMs(1000, 3000);
    TResult result;
    for (int round = 0; round < rounds; ++round) {
        RunUntil([] { return false; }, std::chrono::milliseconds(pauseMs(random)));
        const int before = echoes;
        if (byRename) {
            std::ofstream(file.string() + ".new") << "round " << round;
            std::filesystem::rename(file.string() + ".new", file);
        } else {
            std::ofstream(file) << "round " << round;  // closed here: the write is finished
        }
        const auto written = TClock::now();
        if (!RunUntil([&] { return echoes > before; }, std::chrono::seconds(5))) {
            ++result.Lost;
            continue;
        }
        const auto arrived = lastEcho;
        RunUntil([] { return false; }, std::chrono::milliseconds(900));  // later duplicates would show here
        result.Extra += echoes - before - 1;
        result.LatenciesMs.push_back(std::chrono::duration<double, std::milli>(arrived - written).count());
    }
    std::filesystem::remove(file);
    std::fprintf(stderr, "%s: %d rounds done\n", name.c_str(), rounds);
    connector.reset();
    browser.reset();
    return result;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

void Print(const char* name, const TResult& r) {
    const auto& v = r.LatenciesMs;
    std::printf("%-16s %6zu %9.1f %9.1f %9.1f %9.1f %6d %6d\n", name, v.size(), Percentile(v, 0), Percentile(v, 0.5),
                Percentile(v, 0.9), Percentile(v, 1), r.Lost, r.Extra);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    auto application = platform::gtk::CreateGtkApplication(argc, argv);
    if (!application) {
        std::fprintf(stderr, "corvane-bench-file-monitor: no display\n");
        return 1;
    }
    platform::InstallPlatform({
        .Application = std::move(application),
        .WebBrowsers = std::make_shared<webview::TZylWynGtkWebBrowserService>(),
    });
    platform::WebBrowsers()->SetOwnPages({{kEchoOrigin}, "bench", "echo"});
    services::RegisterFileHandlers();

    struct TRun {
        const char* Name;
        bool WithWatcher;
        bool ByRename;
    };
    const TRun runs[] = {{"poll rewrite", false, false},
                         {"poll+gio rewrite", true, false},
                         {"poll rename", false, true},
                         {"poll+gio rename", true, true}};
    std::vector<TResult> results;
    for (const TRun& run : runs) results.push_back(Measure(run.Name, run.WithWatcher, run.ByRename, rounds));

    std::printf("%-16s %6s %9s %9s %9s %9s %6s %6s\n", "path, write", "rounds", "min ms", "median", "p90", "max",
                "lost", "extra");
    for (std::size_t i = 0; i < results.size(); ++i) Print(runs[i].Name, results[i]);

    platform::UninstallPlatform();
    return 0;
}
