#include "WebBrowserFixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>

namespace corvane::webview::test {
namespace {

using ::testing::ElementsAre;

// The real limit is a minute of 1 ms waits; a few waits show the same path.
class ShortWaitBrowser : public TZylWynWebBrowser {
public:
    ShortWaitBrowser() { FSyncWaitLimit = 3; }
};

using SyncEvaluationTest = WebBrowserFixture;

TEST_F(SyncEvaluationTest, ReturnsTheResultThatArrivesWhileEventsAreProcessed) {
    Browser.ExecuteJavaScript("queued()");
    View->AutoComplete = [](const std::string& script) { return script == "6*7" ? "42" : ""; };

    EXPECT_EQ(Browser.ExecuteJavaScriptSync("6*7"), "42");
    // It went past the queue, whose script is still in flight.
    EXPECT_THAT(View->Scripts, ElementsAre("queued()", "6*7"));
    EXPECT_EQ(View->PendingScript(0), "queued()");
}

TEST_F(SyncEvaluationTest, ReturnsEmptyTextWhenNoResultArrivesWithinTheWaits) {
    ShortWaitBrowser browser;
    auto view = Platform.LastWebBrowser();
    bool eventsProcessed = false;
    Platform.App().PostToMainThread([&] { eventsProcessed = true; });

    EXPECT_EQ(browser.ExecuteJavaScriptSync("never()"), "");
    EXPECT_TRUE(eventsProcessed);

    // The late result does not leak into the next evaluation.
    view->CompleteNext("late");
    Platform.App().PostToMainThread([&] { view->CompleteNext("second"); });
    EXPECT_EQ(browser.ExecuteJavaScriptSync("again()"), "second");
}

TEST_F(SyncEvaluationTest, StopsWaitingWhenTheEventsProcessedDestroyTheComponent) {
    auto browser = std::make_unique<TZylWynWebBrowser>();
    auto* raw = browser.get();
    Platform.App().PostToMainThread([&] { browser.reset(); });

    EXPECT_EQ(raw->ExecuteJavaScriptSync("1"), "");
    EXPECT_EQ(browser, nullptr);
}

}  // namespace
}  // namespace corvane::webview::test
