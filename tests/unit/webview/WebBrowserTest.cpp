/*
 * Checks how the web view component passes its work to the platform view behind it, and what it
 * answers when there is none. Tests act on a component and read what its fake view recorded in
 * Calls, Navigations or Registrations; page messages go the other way, through Post. Tests that
 * need a fresh component or a service without views make their own browser beside the fixture's,
 * on the same fake platform.
 */
#include "WebBrowserFixture.h"

#include "fakes/FakeWindow.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace corvane::webview::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps messages in order of arrival, so a test can check both which bridge received a post and
// how often. GetObjectMessage answers with the latest, or with empty text before the first.
class RecordingBridge : public IZylWynCustomWebBrowserBridge {
public:
    std::string GetObjectMessage() const override { return Messages.empty() ? "" : Messages.back(); }
    void SetObjectMessage(std::string_view value) override { Messages.emplace_back(value); }
    std::vector<std::string> Messages;
};

using WebBrowserTest = WebBrowserFixture;

TEST_F(WebBrowserTest, ConstructionTakesAViewFromTheServiceAndDestructionGivesItBack) {
    auto browser = std::make_unique<TZylWynWebBrowser>();
    // Holding the view here keeps it alive after the component is gone, so its Calls can still be
    // read below.
    auto view = Platform.LastWebBrowser();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(&view->Component, browser.get());
    EXPECT_EQ(browser->Platform(), view.get());
    EXPECT_TRUE(browser->Initialized());
    EXPECT_EQ(Platform.WebBrowserService().Count(), 2u);  // the fixture's and this one

    browser.reset();
    EXPECT_EQ(Platform.WebBrowserService().Count(), 1u);
    // No parent was set, so no Initialize came before the DeInitialize.
    EXPECT_THAT(view->Calls, ElementsAre("DeInitialize"));
}

TEST_F(WebBrowserTest, SettingTheParentPutsTheViewIntoTheWindow) {
    fakes::FakeWindow window;
    Browser.SetParent(&window);
    EXPECT_EQ(Browser.Parent(), &window);
    EXPECT_THAT(View->Calls, ElementsAre("Initialize"));
}

TEST_F(WebBrowserTest, WritingTheUrlNavigatesUnlessItIsEmpty) {
    struct Case {
        std::string Url;
        std::vector<std::string> Navigations;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8123/index.html", {"http://127.0.0.1:8123/index.html"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        // Both cases share the view, hence the clear. Starting from another address shows that
        // writing empty text does replace the URL, although it starts no navigation.
        View->Navigations.clear();
        View->SetURL("http://earlier/");
        Browser.SetURL(c.Url);
        EXPECT_EQ(Browser.GetURL(), c.Url);
        EXPECT_EQ(View->Navigations, c.Navigations);
    }
}

TEST_F(WebBrowserTest, AddingABridgeTwiceLeavesOneRegistrationThatGetsEveryPost) {
    RecordingBridge first, second;
    Browser.AddBridge("ZylCorvane", &first);
    // The second bridge takes over the name: the view keeps its one registration and the first
    // bridge gets no messages.
    Browser.AddBridge("ZylCorvane", &second);
    EXPECT_THAT(View->Registrations, ElementsAre("ZylCorvane"));

    View->Post("ZylCorvane", "one");
    View->Post("ZylCorvane", "two");
    EXPECT_THAT(first.Messages, IsEmpty());
    EXPECT_THAT(second.Messages, ElementsAre("one", "two"));

    Browser.RemoveBridge("ZylCorvane");
    View->Post("ZylCorvane", "three");
    EXPECT_THAT(View->Registrations, IsEmpty());
    EXPECT_THAT(second.Messages, ElementsAre("one", "two"));
}

TEST_F(WebBrowserTest, EnableFlagsAreReadFromThePlatform) {
    struct Flag {
        const char* Name;
        // These hold member pointers, which std::function calls with the browser as the first
        // argument, so one loop serves all three flags.
        std::function<void(TZylWynCustomWebBrowser&, bool)> Set;
        std::function<bool(const TZylWynCustomWebBrowser&)> Get;
    };
    const Flag flags[] = {
        {"EnableContextMenu", &TZylWynCustomWebBrowser::SetEnableContextMenu,
         &TZylWynCustomWebBrowser::GetEnableContextMenu},
        {"EnableShowDebugConsole", &TZylWynCustomWebBrowser::SetEnableShowDebugConsole,
         &TZylWynCustomWebBrowser::GetEnableShowDebugConsole},
        {"EnableAcceleratorKeys", &TZylWynCustomWebBrowser::SetEnableAcceleratorKeys,
         &TZylWynCustomWebBrowser::GetEnableAcceleratorKeys},
    };
    for (const Flag& flag : flags) {
        SCOPED_TRACE(flag.Name);
        TZylWynWebBrowser browser;
        EXPECT_FALSE(flag.Get(browser)) << "the fake view answers false until set";
        flag.Set(browser, true);
        EXPECT_TRUE(flag.Get(browser));
    }
}

TEST_F(WebBrowserTest, WithoutAPlatformViewOperationsDoNothing) {
    // Affects only components made from here on; the fixture's Browser already has its view.
    Platform.WebBrowserService().MakesViews = false;
    TZylWynWebBrowser browser;
    ASSERT_EQ(browser.Platform(), nullptr);

    bool completed = false;
    browser.ExecuteJavaScript("a()", [&](const std::string&) { completed = true; });
    browser.ExecuteJavaScript("b()", [&](const std::string&) { completed = true; }, true);
    EXPECT_FALSE(completed);
    EXPECT_EQ(browser.ExecuteJavaScriptSync("1"), "");

    browser.SetURL("http://127.0.0.1:1/");
    // With no view to ask, the component answers with the URL it was given. The debug console flag
    // reads true here, although a fake view answers false until it is set.
    EXPECT_EQ(browser.GetURL(), "http://127.0.0.1:1/");
    EXPECT_TRUE(browser.GetEnableShowDebugConsole());
    EXPECT_FALSE(browser.CanGoBack());
    EXPECT_EQ(browser.NativeBrowser(), nullptr);
}

// A plain TEST, since the static function needs neither a platform nor a component. The handler's
// name goes into three places, and a carriage return ends each script line but the last.
TEST(BridgeCommunicationLayerTest, IsTheSendingFunctionForTheNamedHandler) {
    EXPECT_EQ(TZylWynCustomWebBrowser::GetBridgeCommunicationLayer("ZylCorvane"),
              "var sendZylCorvaneObjectMessage = function(parameters) {\r"
              "  var v = parameters;\r"
              "  if (!window.webkit || !window.webkit.messageHandlers || "
              "!window.webkit.messageHandlers.ZylCorvane) {\r"
              "    return;\r"
              "  }\r"
              "  window.webkit.messageHandlers.ZylCorvane.postMessage(v);\r"
              "};");
}

}  // namespace
}  // namespace corvane::webview::test
