// The page's dialogs, keyboard and mouse in the WebKitGTK view.
#include "support/gtk/GtkTestSupport.h"
#include "integration/gtk/WebViewFixture.h"

#include "platform/Application.h"
#include "platform/gtk/GtkWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

using ::testing::ElementsAre;
using platform::TMenuItem;

// Adds access to the native widgets beneath FBrowser and FWindow, so that tests can send GTK input
// and check focus. NativeBrowser is fetched anew at each call, and Toplevel throws if FWindow is
// not a GTK window.
class GtkWebBrowserUiTest : public WebViewFixture {
protected:
    GtkWidget* View() const { return static_cast<GtkWidget*>(FBrowser->NativeBrowser()); }
    GtkWindow* Toplevel() const { return dynamic_cast<platform::gtk::TGtkWindow&>(*FWindow).NativeWindow(); }

    // A menu whose items record their clicks, with the shortcuts given.
    void SetMenuShortCuts(const std::vector<std::string>& shortCuts) {
        TMenuItem menu;
        menu.Caption = "Edit";
        for (const auto& shortCut : shortCuts) {
            TMenuItem item;
            item.Caption = shortCut;
            item.ShortCut = shortCut;
            // The text is copied, since the closure may run after the caller's list is gone; it
            // serves as caption, shortcut and record of the click alike.
            item.OnClick = [this, shortCut] { FMenuClicks.push_back(shortCut); };
            menu.Items.push_back(item);
        }
        FWindow->SetMenuBar({menu});
        // Keys are sent right after this helper, so the view has to be on screen first. A failed
        // assertion here leaves the helper, not the calling test.
        ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_mapped(View()); }));
    }

    std::vector<std::string> FMenuClicks;
};

// What a test saw of a message dialog before pressing one of its buttons.
struct TDialogSeen {
    std::string Text;
    std::string SecondaryText;
    std::vector<std::string> Buttons;
    bool Modal = false;
    GtkWindow* TransientFor = nullptr;
};

// Shared by a test and the repeating check: the check fills Seen, the test sets Stop. Held by
// shared_ptr, it stays valid if the check is still scheduled when the test lets go.
struct TDialogWatch {
    std::optional<TDialogSeen> Seen;
    bool Stop = false;  // set when no dialog is coming
};

// Presses the button labelled `button` on the next message dialog shown.
std::shared_ptr<TDialogWatch> AnswerNextDialog(const std::string& button) {
    auto watch = std::make_shared<TDialogWatch>();
    // The closure returns true to end the repetition and false to look again. It has to be set up
    // before the script that opens the dialog, because the script waits for the answer.
    RepeatUntil([watch, button] {
        if (watch->Stop) return true;
        GtkWindow* window = FindToplevel([](GtkWindow* candidate) { return GTK_IS_MESSAGE_DIALOG(candidate); });
        if (!window) return false;
        TDialogSeen dialog;
        g_autofree char* text = nullptr;
        g_autofree char* secondary = nullptr;
        g_object_get(window, "text", &text, "secondary-text", &secondary, nullptr);
        dialog.Text = text ? text : "";
        dialog.SecondaryText = secondary ? secondary : "";
        dialog.Modal = gtk_window_get_modal(window);
        dialog.TransientFor = gtk_window_get_transient_for(window);
        GtkWidget* chosen = nullptr;
        // Buttons are asked for by response id from 1000 up until none answers, which also fixes
        // their order in the list. With OK and Cancel at 1000 and 1001, id 1002 gives null and
        // ends the loop.
        for (gint response = 1000; GtkWidget* widget = gtk_dialog_get_widget_for_response(GTK_DIALOG(window), response);
             ++response) {
            dialog.Buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(widget)));
            if (dialog.Buttons.back() == button) chosen = widget;
        }
        // The findings are stored before the click, as the click lets the waiting script go on. If
        // no label matches, nothing is pressed, but the repetition still ends.
        watch->Seen = dialog;
        if (chosen) gtk_button_clicked(GTK_BUTTON(chosen));
        return true;
    });
    return watch;
}

TEST_F(GtkWebBrowserUiTest, AlertAndConfirmAskModallyAndPromptShowsNothing) {
    struct TCase {
        std::string Script;
        std::string Button;  // pressed on the dialog
        std::string Result;
        std::vector<std::string> Buttons;  // empty: no dialog at all
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {"alert('Disk is full'); 'continued'", "OK", "continued", {"OK"}, "Disk is full"},
        {"confirm('Delete it?')", "OK", "1", {"OK", "Cancel"}, "Delete it?"},
        {"confirm('Delete it?')", "Cancel", "0", {"OK", "Cancel"}, "Delete it?"},
        {"prompt('Name?', 'Ann') === null", "", "1", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        const auto watch = AnswerNextDialog(c.Button);

        EXPECT_EQ(Evaluate(c.Script), c.Result);
        // The prompt case opens no dialog, so its watch would otherwise stay on and could answer
        // some later one.
        watch->Stop = true;

        const auto& seen = watch->Seen;
        ASSERT_EQ(seen.has_value(), !c.Buttons.empty());
        if (!seen) continue;
        EXPECT_EQ(seen->Buttons, c.Buttons);
        EXPECT_EQ(seen->Text, "");
        EXPECT_EQ(seen->SecondaryText, c.Message);
        EXPECT_TRUE(seen->Modal);
        EXPECT_EQ(seen->TransientFor, Toplevel());
    }
}

TEST_F(GtkWebBrowserUiTest, ThePageHasTheKeyboardOnceItsWindowShowsEvenBelowAButton) {
    auto window = platform::Application().CreateWindow();
    // The button could take the focus as well. The check below asks for the focus widget within
    // its own window, so that window need not be the active one on the desktop.
    window->AddTopButton("Close", [] {});
    webview::TZylWynWebBrowser browser;
    browser.SetParent(window.get());

    window->Show();

    EXPECT_TRUE(gtk_widget_is_focus(static_cast<GtkWidget*>(browser.NativeBrowser())));
}

TEST_F(GtkWebBrowserUiTest, CtrlATakesThePageBeforeAMenuShortCutButCtrlShiftADoesNot) {
    LoadPage("<p>page text</p>");
    SetMenuShortCuts({"Ctrl+A", "Ctrl+Shift+A"});
    ASSERT_TRUE(gtk_widget_is_focus(View()));

    struct TCase {
        guint Key;
        GdkModifierType Modifiers;
        std::string Selection;
        std::vector<std::string> MenuClicks;
    };
    // Both shortcuts are in the menu. Ctrl+A has to select the page's text and leave the menu
    // alone, Ctrl+Shift+A the reverse; the selection is cleared before each press so that the
    // first case cannot colour the second.
    const std::vector<TCase> cases = {
        {GDK_KEY_a, GDK_CONTROL_MASK, "page text", {}},
        {GDK_KEY_A, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "", {"Ctrl+Shift+A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.MenuClicks.empty() ? "Ctrl+A" : "Ctrl+Shift+A");
        Evaluate("window.getSelection().removeAllRanges()");
        FMenuClicks.clear();

        PressKey(Toplevel(), c.Key, c.Modifiers);

        EXPECT_EQ(Evaluate("window.getSelection().toString().trim()"), c.Selection);
        EXPECT_EQ(FMenuClicks, c.MenuClicks);
    }
}

TEST_F(GtkWebBrowserUiTest, TheFocusedPageGetsNavigationAndFunctionKeysBesideAMenuBar) {
    LoadPage(
        "<script>var keys = [];"
        "addEventListener('keydown', e => { keys.push(e.key); e.preventDefault(); });</script>");
    SetMenuShortCuts({"Ctrl+M"});
    ASSERT_TRUE(gtk_widget_is_focus(View()));

    // GTK itself uses Tab and the arrows to move the focus and F10 to enter a menu bar, so the
    // page has to get these first; preventDefault keeps them from having an effect inside the
    // page.
    for (guint key : {GDK_KEY_Tab, GDK_KEY_Left, GDK_KEY_Return, GDK_KEY_Escape, GDK_KEY_F1, GDK_KEY_F10}) {
        PressKey(Toplevel(), key);
    }

    const std::string expected = "Tab ArrowLeft Enter Escape F1 F10";
    EXPECT_TRUE(SpinUntil([&] { return Evaluate("keys.join(' ')") == expected; })) << Evaluate("keys.join(' ')");
    EXPECT_TRUE(gtk_widget_is_focus(View()));
}

// Clicks reach the page in order, so a click let through while disabled would
// come before the later one.
TEST_F(GtkWebBrowserUiTest, DisabledViewIgnoresClicks) {
    LoadPage(
        "<script>var clicked = [];</script>"
        "<style>button { position: fixed; top: 0; bottom: 0; width: 50%; }</style>"
        "<button id='left' style='left: 0' onclick='clicked.push(this.id)'>left</button>"
        "<button id='right' style='right: 0' onclick='clicked.push(this.id)'>right</button>");
    ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_mapped(View()); }));
    const int width = gtk_widget_get_allocated_width(View());
    const int middle = gtk_widget_get_allocated_height(View()) / 2;

    FBrowser->SetEnabled(false);
    // The two buttons each fill half the view: at a width of 800 this click lands at x 200 on the
    // left one, the later click at 600 on the right one.
    Click(View(), width / 4, middle);
    PressKey(Toplevel(), GDK_KEY_Shift_L);  // the click has been dealt with by now
    FBrowser->SetEnabled(true);
    Click(View(), width * 3 / 4, middle);

    ASSERT_TRUE(SpinUntil([&] { return Evaluate("clicked.join()") != ""; }));
    EXPECT_EQ(Evaluate("clicked.join()"), "right");
    EXPECT_TRUE(FBrowser->Enabled());
}

TEST_F(GtkWebBrowserUiTest, FileInputOpensNoChooser) {
    LoadPage(
        "<script>var events = [];</script>"
        "<input type='file' style='position: fixed; inset: 0; width: 100%; height: 100%'"
        " oncancel='events.push(\"cancel\")' onchange='events.push(\"change\")'>");
    ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_mapped(View()); }));

    // The input covers the whole view, so a click in the middle hits it. The page is then told of
    // a cancel, as if a chooser had been closed without a file.
    Click(View(), gtk_widget_get_allocated_width(View()) / 2, gtk_widget_get_allocated_height(View()) / 2);

    EXPECT_TRUE(SpinUntil([&] { return Evaluate("events.join()") == "cancel"; })) << Evaluate("events.join()");
    EXPECT_EQ(FindToplevel([](GtkWindow* window) { return GTK_IS_FILE_CHOOSER(window); }), nullptr);
}

}  // namespace
}  // namespace corvane::test
