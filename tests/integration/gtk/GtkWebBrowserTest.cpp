/*
 * Drives WebKitGTK views from native code: scripts, messages from the page, loads, screenshots,
 * and the lifetimes of view, window and web process. Results arrive through the main loop, so a
 * test typically starts an action and spins until a recorded message, completion or flag shows up.
 * Where something must not happen, a later action that does report back marks the point at which
 * that is checked. The last test does without the fixture and brings its own service and loopback
 * server, because its cookie must be set before the first load.
 */
#include "support/gtk/GtkTestSupport.h"
#include "integration/gtk/WebViewFixture.h"

#include "platform/Application.h"
#include "platform/gtk/GtkWindow.h"
#include "webview/WebBrowser.h"
#include "webview/WebBrowserServices.h"
#include "webview/gtk/GtkWebBrowserService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <glib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {
namespace {

using ::testing::ElementsAre;
using platform::Application;
using webview::TZylWynCustomWebBrowserNavigateCompleteParams;

// Keeps the texts it is given in order of arrival, so tests can check counts and duplicates;
// reading gives the latest one, or an empty string before the first.
class TRecordingBridge final : public webview::IZylWynCustomWebBrowserBridge {
public:
    std::string GetObjectMessage() const override { return Messages.empty() ? std::string() : Messages.back(); }
    void SetObjectMessage(std::string_view value) override { Messages.emplace_back(value); }
    std::vector<std::string> Messages;
};

// A temporary file, removed at the end of the test.
class TTempFile {
public:
    // The process id keeps runs side by side apart: process 4711 asking for "shown.html" gets
    // "4711-shown.html" in the temporary directory.
    TTempFile(const std::string& name, const std::string& text)
        : FPath(std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)) {
        // The stream is a temporary, closed at the end of this statement, so the text is written
        // out before a load can ask for it.
        std::ofstream(FPath) << text;
    }
    ~TTempFile() { std::filesystem::remove(FPath); }
    std::string Path() const { return FPath.string(); }

private:
    std::filesystem::path FPath;
};

// Child processes of this one that run WebKit's web content.
int WebProcessCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries that are not processes have no such file, and a process may end between listing
        // and reading; both are passed over.
        if (!std::getline(stat, line)) continue;
        // A process name may itself contain parentheses, so its end is the last closing one on the
        // line.
        const auto close = line.rfind(')');
        const auto open = line.find('(');
        if (open == std::string::npos || close == std::string::npos) continue;
        // In "4711 (WebKitWebProces) S 4700 ..." the name ends at index 21, and the text from 23
        // on starts with the state S and the parent id 4700.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        // Linux cuts the name in this file to 15 characters, hence the missing last letter.
        if (parent == ::getpid() && line.compare(open + 1, close - open - 1, "WebKitWebProces") == 0) ++count;
    }
    return count;
}

class GtkWebBrowserTest : public WebViewFixture {};

TEST_F(GtkWebBrowserTest, EvaluationResultsAreTextAndFailuresDoNotStallTheQueue) {
    struct TCase {
        std::string Script;
        std::string Result;
    };
    // Booleans come back as 1 or 0, strings without quotes, and null, undefined, objects, arrays
    // and thrown errors as an empty text. The script after the throwing one has to deliver its own
    // result, which shows that the queue moved on.
    const std::vector<TCase> cases = {
        {"true", "1"},   {"false", "0"}, {"42", "42"},        {"1.5", "1.5"},         {"'x'", "x"},
        {"null", ""},    {"({a: 1})", ""}, {"[1, 2]", ""},    {"undefined", ""},      {"throw new Error('no')", ""},
        {"'after'", "after"},
    };
    std::vector<std::string> scripts;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        scripts.push_back(c.Script);
        expected.push_back(c.Result);
    }

    EXPECT_EQ(EvaluateAll(scripts), expected);
}

TEST_F(GtkWebBrowserTest, StringPostsReachTheBridgeOncePerPostInOrderAndOthersNothing) {
    TRecordingBridge bridge;
    FBrowser->AddBridge("ZylCorvane", &bridge);

    Evaluate(
        "const h = window.webkit.messageHandlers.ZylCorvane;"
        "h.postMessage('first'); h.postMessage({text: 'object'}); h.postMessage(7);"
        "h.postMessage('second'); h.postMessage('third');");

    ASSERT_TRUE(SpinUntil([&] { return bridge.Messages.size() >= 3; }));
    Evaluate("1");  // one more round trip for anything late
    EXPECT_THAT(bridge.Messages, ElementsAre("first", "second", "third"));
}

TEST_F(GtkWebBrowserTest, RemoveBridgeStopsDelivery) {
    TRecordingBridge bridge;
    TRecordingBridge probe;
    FBrowser->AddBridge("ZylCorvane", &bridge);
    Evaluate("window.webkit.messageHandlers.ZylCorvane.postMessage('before')");
    ASSERT_TRUE(SpinUntil([&] { return bridge.Messages.size() == 1; }));

    FBrowser->RemoveBridge("ZylCorvane");
    FBrowser->AddBridge("Probe", &probe);
    // With the handler removed, looking it up and posting throws, and seen stays 'gone'. The probe
    // is posted after the attempt, so once it has arrived a delivered 'after' would be expected in
    // the first bridge too.
    const std::string seen = Evaluate(
        "let seen = 'gone';"
        "try { window.webkit.messageHandlers.ZylCorvane.postMessage('after'); seen = 'posted'; } catch (e) {}"
        "window.webkit.messageHandlers.Probe.postMessage('probe');"
        "seen");

    ASSERT_TRUE(SpinUntil([&] { return probe.Messages.size() == 1; }));
    EXPECT_EQ(seen, "gone");
    EXPECT_THAT(bridge.Messages, ElementsAre("before"));
}

// A busy page collects its garbage now and then; the handler must outlive that.
TEST_F(GtkWebBrowserTest, PostsStillArriveAfterThePageHasCollectedItsGarbage) {
    TRecordingBridge bridge;
    FBrowser->AddBridge("ZylCorvane", &bridge);

    // The loop drops 200 arrays of 100,000 elements, 20 million in all, to bring on a collection.
    // The script's value is that of the try statement: 'posted', or the name of the error if the
    // handler is gone.
    const std::string posted = Evaluate(
        "for (let i = 0; i < 200; i++) new Array(100000).fill(i);"
        "try { window.webkit.messageHandlers.ZylCorvane.postMessage('after'); 'posted' } catch (e) { e.name }");

    EXPECT_EQ(posted, "posted");
    ASSERT_TRUE(SpinUntil([&] { return bridge.Messages.size() == 1; }));
    EXPECT_THAT(bridge.Messages, ElementsAre("after"));
}

// As when a page's message closes its own window.
TEST_F(GtkWebBrowserTest, BridgeObjectMayReleaseTheWebViewWhileReceiving) {
    class TClosingBridge final : public webview::IZylWynCustomWebBrowserBridge {
    public:
        // The reference is to the fixture's own pointer, so the reset destroys the browser while a
        // message is still being delivered, and the test can watch that pointer turn null.
        explicit TClosingBridge(std::unique_ptr<webview::TZylWynWebBrowser>& browser) : FBrowser(browser) {}
        std::string GetObjectMessage() const override { return {}; }
        void SetObjectMessage(std::string_view) override { FBrowser.reset(); }

    private:
        std::unique_ptr<webview::TZylWynWebBrowser>& FBrowser;
    } bridge(FBrowser);
    FBrowser->AddBridge("ZylCorvane", &bridge);

    FBrowser->ExecuteJavaScript("window.webkit.messageHandlers.ZylCorvane.postMessage('close')");

    EXPECT_TRUE(SpinUntil([&] { return FBrowser == nullptr; }));
}

TEST_F(GtkWebBrowserTest, UrlNoticeChangesTheUrlAndRaisesBeforeNavigate) {
    Evaluate("window.webkit.messageHandlers.bridge.postMessage('corvane://notice/page')");

    ASSERT_TRUE(SpinUntil([&] { return Requested("corvane://notice/page"); }));
    EXPECT_EQ(FBrowser->GetURL(), "corvane://notice/page");
}

TEST_F(GtkWebBrowserTest, LoadFileShowsTheFileAndCompletesWithItsUrl) {
    const TTempFile page("shown.html", "<title>from file</title>");
    const auto before = FCompleted.size();

    FBrowser->LoadFile(page.Path());

    ASSERT_TRUE(SpinUntil([&] { return FCompleted.size() > before; }));
    EXPECT_EQ(FCompleted.back().URL, "file://" + page.Path());
    EXPECT_TRUE(FCompleted.back().Success);
    EXPECT_EQ(FBrowser->GetURL(), "file://" + page.Path());
    EXPECT_EQ(Evaluate("document.title"), "from file");
}

TEST_F(GtkWebBrowserTest, CancelledNavigationLoadsNothing) {
    // The name matters: the completions are searched for "blocked" below, so the path has to
    // contain it.
    const TTempFile blocked("blocked.html", "<title>blocked</title>");

    FBrowser->LoadFile(blocked.Path());
    ASSERT_TRUE(SpinUntil([&] { return Requested("file://" + blocked.Path()); }));
    LoadPage("<title>allowed</title>");  // a blocked load still running would end before this one

    EXPECT_EQ(Evaluate("document.title"), "allowed");
    EXPECT_TRUE(std::ranges::none_of(FCompleted, [](const auto& completed) {
        return completed.URL.find("blocked") != std::string::npos;
    }));
}

TEST_F(GtkWebBrowserTest, FailedLoadCompletesUnsuccessfullyOnce) {
    const auto before = FCompleted.size();

    FBrowser->LoadFile("/nonexistent/corvane/page.html");

    ASSERT_TRUE(SpinUntil([&] { return FCompleted.size() > before; }));
    // The round trip gives a second completion time to arrive before the exact count is checked.
    Evaluate("1");
    ASSERT_EQ(FCompleted.size(), before + 1);
    EXPECT_FALSE(FCompleted.back().Success);
    EXPECT_NE(FCompleted.back().ErrorCode, 0);
}

TEST_F(GtkWebBrowserTest, PageOpensNoNewWindow) {
    EXPECT_EQ(Evaluate("window.open('about:blank') === null"), "1");
}

TEST_F(GtkWebBrowserTest, ScreenshotArrivesAsPng) {
    std::string png;
    FBrowser->OnCaptureScreenShot = [&](const std::string& bytes) { png = bytes; };

    FBrowser->CaptureScreenShot();

    ASSERT_TRUE(SpinUntil([&] { return !png.empty(); }));
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(GtkWebBrowserTest, ViewFillsItsWindowUntilDeInitialized) {
    auto* view = static_cast<GtkWidget*>(FBrowser->NativeBrowser());
    auto* window = dynamic_cast<platform::gtk::TGtkWindow*>(FWindow.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gtk_widget_get_toplevel(view), GTK_WIDGET(window->NativeWindow()));
    // The width is settled by a layout pass in the main loop, so the match is awaited and not
    // checked at once.
    EXPECT_TRUE(SpinUntil([&] { return gtk_widget_get_allocated_width(view) == window->Size().Width; }));

    FBrowser->DeInitialize();

    EXPECT_EQ(FBrowser->NativeBrowser(), nullptr);
}

TEST_F(GtkWebBrowserTest, EvaluationCompletesEvenAfterDeInitialize) {
    std::vector<std::string> calls;
    FBrowser->Platform()->ExecuteJavaScript(
        "new Array(1000).fill(1).length", [&](const std::string& result) { calls.push_back("complete:" + result); },
        [&] { calls.push_back("notice"); });

    FBrowser->DeInitialize();

    // Both callbacks are due once and in this order. The result itself is left open, because
    // DeInitialize may come before the script has produced its 1000.
    ASSERT_TRUE(SpinUntil([&] { return calls.size() == 2; }));
    EXPECT_THAT(calls[0], ::testing::StartsWith("complete:"));
    EXPECT_EQ(calls[1], "notice");
}

TEST_F(GtkWebBrowserTest, SecondViewSharesTheWebProcess) {
    // Web processes of earlier views in this run end on their own.
    ASSERT_TRUE(SpinUntil([] { return WebProcessCount() == 1; }));
    auto window = Application().CreateWindow();
    webview::TZylWynWebBrowser browser;
    bool loaded = false;
    browser.OnNavigateComplete = [&](const TZylWynCustomWebBrowserNavigateCompleteParams&) { loaded = true; };
    browser.SetParent(window.get());
    window->Show();

    browser.LoadHTML("<p>second</p>");

    ASSERT_TRUE(SpinUntil([&] { return loaded; }));
    EXPECT_EQ(WebProcessCount(), 1);
}

TEST_F(GtkWebBrowserTest, WebViewMayOutliveItsWindow) {
    FWindow.reset();
    EXPECT_EQ(Evaluate("'still here'"), "still here");
}

// A loopback server that records the Cookie header of every request.
class TCookieRecordingServer {
public:
    TCookieRecordingServer() {
        FServer.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
            const std::lock_guard guard(FLock);
            // Runs on a thread of the server, hence the lock. A request without the header records
            // an empty string, which the test can tell apart from no request at all.
            FCookies.push_back(request.get_header_value("Cookie"));
            response.set_content("<p>own page</p>", "text/html");
        });
        // One request per connection, so that stopping waits for no idle one.
        FServer.set_keep_alive_max_count(1);
        // Binding before the thread starts fixes the port, so Origin() is right as soon as the
        // constructor returns.
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::jthread([this] { FServer.listen_after_bind(); });
    }
    // Stopping makes the listening call return; the thread, declared last and so destroyed first,
    // is then joined while the lock and the cookies still exist.
    ~TCookieRecordingServer() { FServer.stop(); }

    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(FPort); }
    std::vector<std::string> Cookies() {
        const std::lock_guard guard(FLock);
        return FCookies;
    }

private:
    httplib::Server FServer;
    int FPort = 0;
    std::mutex FLock;
    std::vector<std::string> FCookies;
    std::jthread FThread;  // joined once the destructor has stopped the server
};

// As the host starts: own pages set on a fresh service, then at once the
// first load, whose request must already carry the cookie.
TEST(GtkOwnPagesTest, FirstLoadCarriesTheCookieThatScriptsCannotRead) {
    TCookieRecordingServer server;
    auto webBrowsers = std::make_shared<webview::TZylWynGtkWebBrowserService>();
    // The pages are set before the application is given the service; name and value then have to
    // reach the server as the header "own-pages=first-load".
    webBrowsers->SetOwnPages({{server.Origin()}, "own-pages", "first-load"});
    if (!StartGtkApplication({.WebBrowsers = std::move(webBrowsers)}))
        GTEST_SKIP() << "needs a display (DISPLAY is not set)";
    auto window = Application().CreateWindow();
    auto browser = std::make_unique<webview::TZylWynWebBrowser>();
    bool loaded = false;
    browser->OnNavigateComplete = [&](const TZylWynCustomWebBrowserNavigateCompleteParams&) { loaded = true; };
    browser->SetParent(window.get());

    browser->Navigate(server.Origin() + "/");

    EXPECT_TRUE(SpinUntil([&] { return loaded; }));
    EXPECT_EQ(browser->ExecuteJavaScriptSync("document.cookie === ''"), "1");
    browser.reset();
    const std::vector<std::string> cookies = server.Cookies();
    ASSERT_FALSE(cookies.empty());
    EXPECT_EQ(cookies.front(), "own-pages=first-load");
}

}  // namespace
}  // namespace corvane::test
