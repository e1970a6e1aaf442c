#include "WebBrowserFixture.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace corvane::webview::test {
namespace {

class DocumentReadyStateTest : public WebBrowserFixture {
protected:
    // Runs posted work until `done` holds; the thread polls every 100 ms.
    bool ProcessUntil(const std::function<bool()>& done) {
        for (int turn = 0; turn < 2000; ++turn) {
            Platform.App().ProcessMessages();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Starts the check and waits for its first "document.readyState" evaluation.
    void StartAndWaitForTheCheck() {
        Browser.StartDocumentReadyStateThread();
        ASSERT_TRUE(ProcessUntil([&] { return View->PendingCount() > 0; }));
        ASSERT_EQ(View->PendingScript(0), "document.readyState");
    }
};

TEST_F(DocumentReadyStateTest, OnlyACompleteDocumentIsReady) {
    struct Case {
        std::string Result;
        bool Ready;
    };
    const Case cases[] = {
        {"\"complete\"", true}, {"\"Complete\"", true}, {"complete", true},
        {"\"interactive\"", false}, {"\"loading\"", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Result);
        Browser.Navigate("http://127.0.0.1:1/");
        ASSERT_FALSE(Browser.Ready());
        StartAndWaitForTheCheck();
        View->CompleteNext(c.Result);
        EXPECT_EQ(Browser.Ready(), c.Ready);

        Browser.StopDocumentReadyStateThread();
        Platform.App().ProcessMessages();
        while (View->PendingCount() > 0) View->CompleteNext("");
    }
}

TEST_F(DocumentReadyStateTest, ACompleteDocumentIsReportedOnTheMainThread) {
    std::thread::id reportedOn;
    Browser.OnDocumentComplete = [&] { reportedOn = std::this_thread::get_id(); };
    StartAndWaitForTheCheck();
    View->CompleteNext("\"complete\"");

    ASSERT_TRUE(ProcessUntil([&] { return reportedOn != std::thread::id(); }));
    EXPECT_EQ(reportedOn, std::this_thread::get_id());

    Browser.Navigate();
    EXPECT_FALSE(Browser.Ready());
}

TEST_F(DocumentReadyStateTest, WorkPostedForADestroyedComponentDoesNothing) {
    auto browser = std::make_unique<TZylWynWebBrowser>();
    auto view = Platform.LastWebBrowser();
    browser->StartDocumentReadyStateThread();
    for (int turn = 0; turn < 2000 && Platform.App().PendingWork() == 0; ++turn)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(Platform.App().PendingWork(), 0u);
    browser.reset();

    Platform.App().ProcessMessages();
    EXPECT_TRUE(view->Scripts.empty());
}

}  // namespace
}  // namespace corvane::webview::test
