/*
 * Drives a popup through its whole life on the fake platform: opening, what its window and view
 * receive, closing, and release of the window. A modeless Open returns at once, so the test closes
 * the window and turns the message loop itself. A modal Open runs the OnShowModal hook before it
 * returns, so the closing has to happen inside that hook. With the external browser on, the view
 * navigates but no window is shown.
 */
#include "webview/WebBrowserPopup.h"

#include "fakes/FakePlatform.h"
#include "fakes/FakeWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace corvane::webview::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class WebBrowserPopupTest : public ::testing::Test {
protected:
    fakes::FakeApplication& App() { return Platform.App(); }

    // Declared before Popup, so the platform exists when the popup is constructed and outlives it.
    fakes::FakePlatform Platform;
    TZylWynWebBrowserPopup Popup;
};

TEST_F(WebBrowserPopupTest, AModelessPopupShowsThePageAndReleasesItsWindowOnceClosed) {
    int closes = 0;
    std::string announced;
    Popup.OnClose = [&] { ++closes; };
    Popup.OnBeforeNavigate = [&](TZylWynCustomWebBrowserBeforeNavigateParams& params) { announced = params.URL; };

    EXPECT_EQ(Popup.Open("http://example.test/", false), mrNone);
    ASSERT_EQ(App().Windows().size(), 1u);
    fakes::FakeWindow& window = *App().Windows()[0];
    EXPECT_EQ(window.Size(), (platform::TSize{640, 480}));
    EXPECT_EQ(window.Position, platform::TPosition::ScreenCenter);
    EXPECT_TRUE(window.Visible());
    EXPECT_FALSE(window.ModalShown);
    EXPECT_TRUE(window.TopButtons.empty());

    auto view = Platform.LastWebBrowser();
    EXPECT_THAT(view->Calls, Contains("Initialize"));
    EXPECT_THAT(view->Navigations, ElementsAre("http://example.test/"));
    // A message posted to the view reaches OnBeforeNavigate with its body as the URL; the new
    // address tells it apart from the one given to Open.
    view->Post("bridge", "http://example.test/next");
    EXPECT_EQ(announced, "http://example.test/next");

    window.Close();
    EXPECT_EQ(closes, 1);
    // Released on a later turn, not from inside the window's own close notice.
    EXPECT_EQ(App().Windows().size(), 1u);
    // This turn frees the window, so the reference to it must not be used afterwards.
    App().ProcessMessages();
    EXPECT_TRUE(App().Windows().empty());
}

TEST_F(WebBrowserPopupTest, AModalPopupReturnsTheResultItWasClosedWith) {
    struct Case {
        const char* Name;
        std::function<void(TZylWynWebBrowserPopup&, fakes::FakeWindow&)> CloseIt;
        int Result;
    };
    // One popup goes through all four cases, so those after the first also check reopening.
    const Case cases[] = {
        {"close button", [](auto&, fakes::FakeWindow& w) { w.TopButtons.at(0).second(); }, mrCancel},
        {"title bar", [](auto&, fakes::FakeWindow& w) { w.Close(); }, mrCancel},
        {"Close(1)", [](TZylWynWebBrowserPopup& p, auto&) { p.Close(1); }, 1},
        {"page", [this](auto&, auto&) { Platform.LastWebBrowser()->CloseRequest(); }, mrCancel},
    };
    Popup.SetCloseButton(true);
    Popup.SetCloseButtonText("Close");
    Popup.SetWidth(800);
    Popup.SetHeight(600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bool shownModally = false;
        App().OnShowModal = [&](fakes::FakeWindow& window) {
            shownModally = window.ModalShown;
            EXPECT_EQ(window.Size(), (platform::TSize{800, 600}));
            // A failed ASSERT leaves only this lambda, before TopButtons[0] is read; the test body
            // carries on.
            ASSERT_EQ(window.TopButtons.size(), 1u);
            EXPECT_EQ(window.TopButtons[0].first, "Close");
            c.CloseIt(Popup, window);
            EXPECT_TRUE(window.Closed);
        };
        EXPECT_EQ(Popup.Open("http://example.test/", true), c.Result);
        EXPECT_TRUE(shownModally);
        // Unlike the modeless case, this needs no ProcessMessages call: the window is gone when
        // Open returns.
        EXPECT_TRUE(App().Windows().empty());
    }
}

TEST_F(WebBrowserPopupTest, WithTheExternalBrowserTheWindowIsNeverShown) {
    bool shown = false;
    App().OnShowModal = [&](fakes::FakeWindow&) { shown = true; };
    Popup.SetExternalBrowser(true);

    EXPECT_EQ(Popup.Open("http://example.test/", true), mrNone);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(App().Windows().empty());
    auto view = Platform.LastWebBrowser();
    EXPECT_TRUE(view->GetExternalBrowser());
    EXPECT_THAT(view->Navigations, ElementsAre("http://example.test/"));
}

}  // namespace
}  // namespace corvane::webview::test
