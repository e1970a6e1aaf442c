/*
 * Drives the window messages from end to end: a test posts a numbered JSON message as a page
 * would, lets the fake application loop run, and then looks at the owned windows, their fake state
 * and the messages the pages received. The loop has to run because windows are created and
 * released from its queue. Windows are also listed in the process-wide ProcessState, which the
 * fixture fills before it makes the main window and resets once that window is gone. A
 * parameterised suite at the end feeds window settings to the main window and checks their effect
 * on it.
 */
#include "fakes/FakePlatform.h"
#include "fakes/FakeWindow.h"
#include "fakes/SentMessages.h"
#include "json/Base64.h"
#include "json/Writer.h"
#include "package/WebResourceArchive.h"
#include "shell/NativeForm.h"
#include "shell/ProcessState.h"
#include "support/ZipFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace corvane;
using namespace corvane::shell;

namespace {

// A main window with a fake page, over an archive holding window settings.
class WindowsTest : public testing::Test {
protected:
    WindowsTest() {
        TProcessState& state = ProcessState();
        // The manifest is filled in before the main window is made. Tests that change it later
        // make a new main window, so that the change is there during its setup.
        state.Manifest.ProjectHTML = "index.html";
        state.Manifest.IsTypescriptOrJavascript = true;
        state.ServerPort = 8080;
        // Entries are named by unit, form class and .json, so TForm2 of Unit1 is found as
        // Unit1.TForm2.json. The Broken entry is valid JSON, but an array instead of the object of
        // settings that the others hold.
        state.Archive = package::TWebResourceArchive::Open(std::make_shared<const std::string>(test::MakeZip({
            {"Unit1.TForm2.json", R"({"Caption":"Second","Width":300,"Height":200})"},
            {"Unit1.TForm3.json", R"({"Caption":"Third"})"},
            {"Unit1.Broken.json", "[1]"},
        })));
        main = MakeMainWindow();
    }

    ~WindowsTest() override {
        // The window goes before the state, whose list holds a bare pointer to it.
        main.reset();
        ProcessState() = TProcessState{};
    }

    // Adds the new window to the process-wide list without clearing it. When a test assigns the
    // result to main, the earlier window is destroyed only after the new one has been set up, so
    // both exist for a moment.
    std::unique_ptr<TCustomNativeForm> MakeMainWindow() {
        auto form = std::make_unique<TCustomNativeForm>(platform.App().CreateWindow(), nullptr);
        form->SetWebFormClass("TForm1");
        ProcessState().Windows.push_back(form.get());
        form->SetUpPage("http://127.0.0.1:8080/index.html");
        return form;
    }

    static fakes::FakeWebBrowser& Page(const TCustomNativeForm& form) {
        return dynamic_cast<fakes::FakeWebBrowser&>(*form.WebBrowser()->Platform());
    }
    static fakes::FakeWindow& Window(const TCustomNativeForm& form) {
        return dynamic_cast<fakes::FakeWindow&>(form.Window());
    }

    // The message arrives through the page of form, which makes form the sender. Windows it closes
    // are gone when this returns, so references to them must not be used afterwards.
    void Post(const TCustomNativeForm& form, int messageId, const std::string& data) {
        fakes::PostMessage(Page(form), messageId, data);
        platform.App().Run();  // queued window creation and releases
    }

    // Every message the page of `form` has received, as compact JSON.
    std::vector<std::string> Received(const TCustomNativeForm& form) { return fakes::SentMessageTexts(Page(form)); }

    // The index follows the order of opening, so the first window opened from form is 0. The
    // reference is good only while that window stays open.
    TCustomNativeForm& Owned(const TCustomNativeForm& form, std::size_t index) {
        return *form.OwnedForms().at(index);
    }

    fakes::FakePlatform platform;
    std::unique_ptr<TCustomNativeForm> main;
};

TEST_F(WindowsTest, PageSuppliedSettingsOpenAHiddenWindowThatTheNextShowShows) {
    // Settings sent in the message take the place of the archive entry: the caption becomes Given,
    // not the Second stored for TForm2.
    Post(*main, 1,
         R"({"FormClass":"TForm2","UnitName":"Unit1","FormSettings":{"Caption":"Given","HTML":"page2.html"}})");
    ASSERT_EQ(main->OwnedForms().size(), 1u);
    TCustomNativeForm& second = Owned(*main, 0);
    EXPECT_FALSE(second.Window().Visible());
    EXPECT_EQ(second.Window().Caption(), "Given");
    EXPECT_EQ(second.WebFormClass(), "TForm2");
    EXPECT_EQ(second.WebFormURL(), "page2.html");
    // The new window loads the project page on port 8080 and learns its form class from the query.
    // The page2.html of the settings is kept as WebFormURL and does not appear in the address.
    EXPECT_EQ(Page(second).GetURL(), "http://localhost:8080/index.html?form=TForm2");
    // The whole list is compared, so message 16 is all the opener has received. A window that is
    // still hidden has not sent the shown message 1.
    EXPECT_EQ(Received(*main), std::vector<std::string>{R"({"MessageID":16,"MessageData":{"FormClass":"TForm2"}})"});

    // The same class again, this time without settings: the window that is already owned is shown,
    // and no second one is made.
    Post(*main, 1, R"({"FormClass":"TForm2","UnitName":"Unit1"})");
    EXPECT_TRUE(second.Window().Visible());
    EXPECT_EQ(main->OwnedForms().size(), 1u) << "the second message finds the owned window";
}

TEST_F(WindowsTest, ArchiveSettingsOpenAVisibleWindowAndModalShowsModally) {
    // Neither message carries settings, so captions and size come from the archive. Message 1
    // shows its window normally, message 3 shows its window modally.
    Post(*main, 1, R"({"FormClass":"TForm2","UnitName":"Unit1"})");
    Post(*main, 3, R"({"FormClass":"TForm3","UnitName":"Unit1"})");
    ASSERT_EQ(main->OwnedForms().size(), 2u);
    EXPECT_EQ(Owned(*main, 0).Window().Caption(), "Second");
    EXPECT_EQ(Owned(*main, 0).Window().Size(), (platform::TSize{300, 200}));
    EXPECT_TRUE(Owned(*main, 0).Window().Visible());
    EXPECT_FALSE(Window(Owned(*main, 0)).ModalShown);
    EXPECT_TRUE(Window(Owned(*main, 1)).ModalShown);
}

TEST_F(WindowsTest, RequestsThatOpenNothing) {
    // The archive does hold TForm2, so it is the message itself that keeps a window from opening.
    Post(*main, 1, R"({"FormClass":"TForm2"})");             // no unit name
    Post(*main, 3, R"({"FormClass":"TForm2"})");
    Post(*main, 4, R"({"FormClass":"TForm2","UnitName":"Unit1"})");  // hide never opens
    Post(*main, 1, R"({"UnitName":"Unit1"})");               // no form class
    Post(*main, 1, R"({"FormClass":"TForm1","UnitName":"Unit1"})");  // the sender's own class
    EXPECT_TRUE(main->OwnedForms().empty());
    // Such requests are dropped silently: no window opens, and no error is reported either.
    EXPECT_TRUE(platform.App().Errors.empty());
}

TEST_F(WindowsTest, MissingOrBrokenSettingsAreReportedAndTheWindowStaysHidden) {
    Post(*main, 1, R"({"FormClass":"Missing","UnitName":"Unit1"})");
    Post(*main, 1, R"({"FormClass":"Broken","UnitName":"Unit1"})");
    ASSERT_EQ(platform.App().Errors.size(), 2u);
    // A missing entry and one that is not an object end in the same error text, reported in the
    // order of the messages.
    EXPECT_NE(platform.App().Errors[0].second.find("Resource Unit1.Missing.json not found."), std::string::npos);
    EXPECT_NE(platform.App().Errors[1].second.find("Resource Unit1.Broken.json not found."), std::string::npos);
    for (const auto& form : main->OwnedForms()) EXPECT_FALSE(form->Window().Visible());
}

TEST_F(WindowsTest, ClosingAWindowBroadcastsToEveryPageAndReleasesIt) {
    Post(*main, 1, R"({"FormClass":"TForm2","UnitName":"Unit1"})");
    TCustomNativeForm& second = Owned(*main, 0);
    Received(second);
    const std::string closing = R"({"MessageID":2,"MessageData":{"FormClass":"TForm2"}})";
    // Closing destroys the window, so the test holds the page itself in order to read its last
    // messages afterwards.
    const auto secondPage = Page(second).shared_from_this();

    // The sender is the window being closed. From here on second refers to a destroyed window, and
    // the test goes on with main and secondPage.
    Post(second, 2, R"({"FormClass":"TForm2"})");  // its own class: closes itself
    EXPECT_TRUE(main->OwnedForms().empty());
    EXPECT_EQ(ProcessState().Windows, std::vector<TCustomNativeForm*>{main.get()});
    EXPECT_EQ(Received(*main).back(), closing);
    // Read from the kept page, since Received needs a window that still exists.
    auto secondMessages = fakes::SentMessages(*secondPage);
    ASSERT_FALSE(secondMessages.empty());
    EXPECT_EQ(json::WriteAscii(secondMessages.back()), closing) << "the closing page hears it too";
}

TEST_F(WindowsTest, ShownAndResizedWindowsBroadcastFromFurtherWindowsOnly) {
    Post(*main, 1, R"({"FormClass":"TForm2","UnitName":"Unit1"})");
    TCustomNativeForm& second = Owned(*main, 0);
    // Opening with message 1 also shows the window, so the opener has already been told.
    EXPECT_EQ(Received(*main).back(), R"({"MessageID":1,"MessageData":{"FormClass":"TForm2"}})");

    // Both sizes are set before the notice is raised, so the broadcast carries the final 640 by
    // 481.
    second.Window().SetWidth(640);
    second.Window().SetHeight(481);
    second.Window().OnResized();
    EXPECT_EQ(Received(*main).back(),
              R"({"MessageID":6,"MessageData":{"FormClass":"TForm2","Height":481,"Width":640}})");
    // The resized window hears its own broadcast as well.
    EXPECT_EQ(Received(second).back(), Received(*main).back());

    // The number of messages is compared because the last message alone would not show whether an
    // equal one had been added.
    const std::size_t before = Received(*main).size();
    main->Window().Show();
    EXPECT_EQ(Received(*main).size(), before) << "the main window raises no broadcasts";
}

TEST_F(WindowsTest, AWindowOwnedByAClosedOpenerGoesWithIt) {
    Post(*main, 1, R"({"FormClass":"TForm2","UnitName":"Unit1"})");
    TCustomNativeForm& second = Owned(*main, 0);
    // Posted from the page of TForm2, so TForm3 is owned by second and not by main.
    Post(second, 1, R"({"FormClass":"TForm3","UnitName":"Unit1"})");
    ASSERT_EQ(ProcessState().Windows.size(), 3u);

    // The main window closes second by its class, and second takes TForm3 with it, so the list
    // goes from three windows to one. Both second and the window it owned are gone after this.
    Post(*main, 2, R"({"FormClass":"TForm2"})");
    EXPECT_EQ(ProcessState().Windows, std::vector<TCustomNativeForm*>{main.get()});
    EXPECT_EQ(platform.App().Windows().size(), 1u) << "both further windows are destroyed";
    const auto messages = Received(*main);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), R"({"MessageID":2,"MessageData":{"FormClass":"TForm3"}})"),
              0) << "the owned window leaves without a broadcast";
}

TEST_F(WindowsTest, WindowReadyAnswersWithTheIdentities) {
    // Message 9 gives the sender its FormID, which the answer to message 16 returns beside the
    // class. HTML is empty because no such setting was posted for the main window.
    Post(*main, 9, R"({"FormID":"main-id"})");
    Post(*main, 16, "{}");
    EXPECT_EQ(Received(*main).back(),
              R"({"MessageID":16,"MessageData":{"FormClass":"TForm1","FormID":"main-id","HTML":""}})");
}

TEST_F(WindowsTest, MessagesReachEveryWindowRegisteredUnderTheFormID) {
    Post(*main, 1, R"({"FormClass":"TForm2","UnitName":"Unit1"})");
    Post(*main, 1, R"({"FormClass":"TForm3","UnitName":"Unit1"})");
    TCustomNativeForm& second = Owned(*main, 0);
    TCustomNativeForm& third = Owned(*main, 1);
    // No class is named here, so the ID goes to the sender itself.
    Post(second, 9, R"({"FormID":"shared"})");
    // With a FormClass the ID goes to the window of that class, here third, although main sends
    // the message. Two windows now share one ID.
    Post(*main, 9, R"({"FormID":"shared","FormClass":"TForm3"})");
    EXPECT_EQ(third.FormID(), "shared");

    // The SenderFormID is passed on as posted: no window here is registered as me. The message
    // goes to both holders of the ID and arrives there as number 11.
    Post(*main, 10, R"({"SenderFormID":"me","FormID":"shared","Message":"hi"})");
    const std::string delivery = R"({"MessageID":11,"MessageData":{"FormID":"shared","SenderFormID":"me","Message":"hi"}})";
    EXPECT_EQ(Received(second).back(), delivery);
    EXPECT_EQ(Received(third).back(), delivery);
    EXPECT_NE(Received(*main).back(), delivery);

    // One message 18 clears the ID from both windows that hold it, though neither of them sent it.
    Post(*main, 18, R"({"FormID":"shared"})");
    EXPECT_EQ(second.FormID(), "");
    EXPECT_EQ(third.FormID(), "");
}

TEST_F(WindowsTest, MessageAllSkipsTheSenderAndUnregisteredWindows) {
    Post(*main, 1, R"({"FormClass":"TForm2","UnitName":"Unit1"})");
    Post(*main, 1, R"({"FormClass":"TForm3","UnitName":"Unit1"})");
    TCustomNativeForm& second = Owned(*main, 0);
    TCustomNativeForm& third = Owned(*main, 1);
    // Only main and second get an ID; third is left without one on purpose.
    Post(*main, 9, R"({"FormID":"main"})");
    Post(second, 9, R"({"FormID":"two"})");
    const std::size_t mainBefore = Received(*main).size();
    const std::size_t thirdBefore = Received(third).size();

    // With main as the sender and third unregistered, second alone is left to hear this. It
    // arrives as message 11 under its own ID, two, and without a Message, since none was posted.
    Post(*main, 17, R"({"SenderFormID":"main"})");
    EXPECT_EQ(Received(second).back(), R"({"MessageID":11,"MessageData":{"FormID":"two","SenderFormID":"main"}})");
    EXPECT_EQ(Received(*main).size(), mainBefore);
    EXPECT_EQ(Received(third).size(), thirdBefore);
}

TEST_F(WindowsTest, WindowUpdateAppliesToTheSenderAndTakesItsCoverAway) {
    // The flag is cleared before a new window is made, because the fixture's own window was set up
    // with the flag on.
    ProcessState().Manifest.IsTypescriptOrJavascript = false;
    main = MakeMainWindow();
    ASSERT_TRUE(main->Window().LoadingCoverShown());
    Post(*main, 12, R"({"Caption":"Updated","WindowState":"WSMAXIMIZED"})");
    EXPECT_FALSE(main->Window().LoadingCoverShown());
    EXPECT_EQ(main->Window().Caption(), "Updated");
    EXPECT_EQ(Window(*main).WindowState, platform::TWindowState::Maximized);
}

TEST_F(WindowsTest, VersionInfoShowsTheFullAboutBoxKeepingEarlierTexts) {
    Post(*main, 14, R"({"BrowserVersion":"WebKit 1","TessalVersion":"T 1"})");
    // TessalVersion is absent here, so its row keeps the T 1 of the first message, while the
    // browser row changes from WebKit 1 to WebKit 2. Each message shows a box, and the second one
    // is examined.
    Post(*main, 14, R"({"BrowserVersion":"WebKit 2"})");
    const auto& boxes = platform.App().AboutBoxes;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Caption, "About");
    EXPECT_EQ(boxes[1].Rows, (std::vector<std::pair<std::string, std::string>>{
                                 {"Corvane version:", "1.0.0.0"},
                                 {"Web framework version:", "T 1"},
                                 {"Browser version:", "WebKit 2"}}));
}

TEST_F(WindowsTest, OnlyDebugModeOffersDeveloperTools) {
    EXPECT_FALSE(Page(*main).GetEnableShowDebugConsole());
    ProcessState().Manifest.DebugMode = "enabled";
    // Developer tools are looked at on a window made after the change, since the earlier one was
    // set up without debug mode.
    main = MakeMainWindow();
    EXPECT_TRUE(Page(*main).GetEnableShowDebugConsole());
    // The value is compared exactly: enabled in small letters turns the tools on, Enabled does
    // not.
    ProcessState().Manifest.DebugMode = "Enabled";
    main = MakeMainWindow();
    EXPECT_FALSE(Page(*main).GetEnableShowDebugConsole());
}

// One message 12 and its effect: Settings is the JSON data to post, and Check looks at the fake
// window afterwards. Name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct TSettingsCase {
    const char* Name;
    const char* Settings;
    std::function<void(const fakes::FakeWindow&)> Check;
};

class WindowSettingsTest : public WindowsTest, public testing::WithParamInterface<TSettingsCase> {};

TEST_P(WindowSettingsTest, AppliesValuesWithoutRegardToCase) {
    // Message 12 changes the window whose page sent it, so the main window is the one to check.
    Post(*main, 12, GetParam().Settings);
    GetParam().Check(Window(*main));
}

using platform::TBorderStyle;
using platform::TPosition;

// A dialog border is expected to give the same style as a single one. A width sent as the text 500
// is read as the number, and an empty icon list clears all buttons instead of keeping the earlier
// ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSettingsTest,
    testing::Values(
        TSettingsCase{"DialogBorderIsSingle", R"({"BorderStyle":"bsDialogBorder"})",
                      [](const fakes::FakeWindow& w) { EXPECT_EQ(w.BorderStyle, TBorderStyle::Single); }},
        TSettingsCase{"UnknownValueChangesNothing", R"({"BorderStyle":"bsFancy","Position":"poNowhere"})",
                      [](const fakes::FakeWindow& w) {
                          // An unknown name leaves its property alone, so both values are still
                          // those from before the message.
                          EXPECT_EQ(w.BorderStyle, TBorderStyle::Sizeable);
                          EXPECT_EQ(w.Position, TPosition::Designed);
                      }},
        TSettingsCase{"EmptyIconsLeaveNoButtons", R"({"BorderIcons":[]})",
                      [](const fakes::FakeWindow& w) { EXPECT_EQ(w.BorderIcons(), 0u); }},
        TSettingsCase{"IconsReplaceTheSet", R"({"BorderIcons":["BIMINIMIZE",7,"biNothing","biSystemMenu"]})",
                      [](const fakes::FakeWindow& w) {
                          // The number 7 and the unknown biNothing are passed over without
                          // spoiling the rest, which leaves two flags. The list replaces the
                          // earlier set and is not added to it.
                          EXPECT_EQ(w.BorderIcons(), platform::biMinimize | platform::biSystemMenu);
                      }},
        TSettingsCase{"StayOnTop", R"({"FormStyle":"FSSTAYONTOP"})",
                      [](const fakes::FakeWindow& w) { EXPECT_TRUE(w.StayOnTop); }},
        TSettingsCase{"SizeAsTextIsRead", R"({"Width":"500","Height":321})",
                      [](const fakes::FakeWindow& w) { EXPECT_EQ(w.Size(), (platform::TSize{500, 321})); }},
        TSettingsCase{"ScreenCenter", R"({"Position":"poscreencenter"})",
                      [](const fakes::FakeWindow& w) { EXPECT_EQ(w.Position, TPosition::ScreenCenter); }}),
    [](const testing::TestParamInfo<TSettingsCase>& info) { return info.param.Name; });

}  // namespace
