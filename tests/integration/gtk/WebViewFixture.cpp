/*
 * Puts a browser component with a loaded page into a shown window and turns its asynchronous
 * answers into blocking calls. The navigation callbacks append to FRequested and FCompleted, and
 * script callbacks to a result list; the helpers start an action and spin until the matching list
 * has grown.
 */
#include "integration/gtk/WebViewFixture.h"

#include "support/gtk/GtkTestSupport.h"
#include "platform/Application.h"
#include "webview/WebBrowserServices.h"
#include "webview/gtk/GtkWebBrowserService.h"

#include <webkit2/webkit2.h>

#include <algorithm>

namespace corvane::test {

namespace {
constexpr const char* OwnOrigin = "http://own.test";
}  // namespace

void WebViewFixture::SetUp() {
    // The service gets its own pages before the application starts, because StartGtkApplication
    // takes it over.
    auto webBrowsers = std::make_shared<webview::TZylWynGtkWebBrowserService>();
    webBrowsers->SetOwnPages({{OwnOrigin}, "fixture", "value"});
    if (!StartGtkApplication({.WebBrowsers = std::move(webBrowsers)}))
        GTEST_SKIP() << "needs a display (DISPLAY is not set)";
    FWindow = platform::Application().CreateWindow();
    FBrowser = std::make_unique<webview::TZylWynWebBrowser>();
    FBrowser->OnBeforeNavigate = [this](webview::TZylWynCustomWebBrowserBeforeNavigateParams& params) {
        // Recorded before the decision, so Requested also finds cancelled navigations.
        FRequested.push_back(params.URL);
        params.Cancel = params.URL.find("blocked") != std::string::npos;
    };
    FBrowser->OnNavigateComplete = [this](const webview::TZylWynCustomWebBrowserNavigateCompleteParams& params) {
        FCompleted.push_back(params);
    };
    FBrowser->SetParent(FWindow.get());
    FWindow->Show();
    LoadOwnPage("<p>page</p>");
}

void WebViewFixture::LoadPage(const std::string& html) {
    AwaitLoad([&] { FBrowser->LoadHTML(html); });
}

void WebViewFixture::LoadOwnPage(const std::string& html) {
    AwaitLoad([&] {
        // Goes straight to the WebKit view because the base URL passed here gives the page the own
        // origin.
        webkit_web_view_load_html(static_cast<WebKitWebView*>(FBrowser->NativeBrowser()), html.c_str(),
                                  (std::string(OwnOrigin) + "/").c_str());
    });
}

void WebViewFixture::AwaitLoad(const std::function<void()>& load) {
    // Counted before load runs, so a completion raised during the call counts and earlier ones do
    // not.
    const auto before = FCompleted.size();
    load();
    ASSERT_TRUE(SpinUntil([&] { return FCompleted.size() > before; }));
}

std::vector<std::string> WebViewFixture::EvaluateAll(const std::vector<std::string>& scripts) {
    // Shared with the callbacks, so one that answers after the wait has given up still has a list
    // to write to.
    auto results = std::make_shared<std::vector<std::string>>();
    for (const auto& script : scripts) {
        FBrowser->ExecuteJavaScript(script, [results](const std::string& result) { results->push_back(result); });
    }
    // A failed wait is not reported here: the caller gets fewer results than scripts.
    SpinUntil([&] { return results->size() == scripts.size(); });
    return *results;
}

std::string WebViewFixture::Evaluate(const std::string& script) {
    const auto results = EvaluateAll({script});
    return results.empty() ? "(no result)" : results.front();
}

bool WebViewFixture::Requested(const std::string& url) const {
    return std::ranges::find(FRequested, url) != FRequested.end();
}

}  // namespace corvane::test
