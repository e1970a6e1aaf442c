/*
 * Drives a real TGtkWindow, one fresh and still hidden per test, against a running GTK
 * application. GTK and the window manager apply sizes, positions and close requests later, from
 * the main loop, so tests poll for those results with SpinUntil, while state the window changes at
 * once is read directly. Several tests destroy the window from its own callbacks or while it is
 * modal, which fixes what TGtkWindow may still touch after it has called its owner.
 */
#include "support/gtk/GtkTestSupport.h"

#include "platform/Application.h"
#include "platform/gtk/GtkWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {
namespace {

using platform::Application;
using platform::TSize;
using platform::gtk::TGtkWindow;

class GtkWindowTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp, so without a display FWindow stays null and the test body
    // does not run.
    void SetUp() override {
        if (!StartGtkApplication()) GTEST_SKIP() << "needs a display (DISPLAY is not set)";
        FWindow = std::make_unique<TGtkWindow>();
    }

    // Returns the outcome instead of asserting, so a test can stop on it with ASSERT_TRUE or go on
    // with EXPECT_TRUE.
    bool WaitForSize(TSize size) {
        return SpinUntil([&] { return FWindow->Size() == size; });
    }

    // Held by pointer so that a test can destroy the window midway and then check for null.
    std::unique_ptr<TGtkWindow> FWindow;
};

TEST_F(GtkWindowTest, StartsHiddenWithTheDefaultClientSize) {
    EXPECT_FALSE(FWindow->Visible());
    EXPECT_EQ(FWindow->Size(), (TSize{640, 480}));
}

TEST_F(GtkWindowTest, WidthThenHeightOnAShownWindowBothTakeEffect) {
    int resized = 0;
    FWindow->OnResized = [&] { ++resized; };
    FWindow->Show();
    ASSERT_TRUE(WaitForSize({640, 480}));
    // Showing the window may already have raised OnResized; only calls from here on count.
    resized = 0;

    // The main loop does not run between the two setters, so SetHeight must build on the requested
    // width of 500. Taking the width still on screen would end in 640x300.
    FWindow->SetWidth(500);
    FWindow->SetHeight(300);

    EXPECT_TRUE(WaitForSize({500, 300}));
    // At least one, since the two requests may arrive as a single resize.
    EXPECT_GE(resized, 1);
}

TEST_F(GtkWindowTest, ClientSizeIsTheAreaBelowTheTopButtons) {
    GtkWidget* content = gtk_drawing_area_new();
    FWindow->SetContent(content);
    FWindow->AddTopButton("Close", [] {});
    FWindow->Show();

    FWindow->SetClientSize({500, 300});

    EXPECT_TRUE(SpinUntil([&] {
        return gtk_widget_get_allocated_width(content) == 500 && gtk_widget_get_allocated_height(content) == 300;
    }));
    // The button row comes on top of the 300 pixels of content, so the whole window has to be
    // taller.
    EXPECT_GT(FWindow->Size().Height, 300);
}

TEST_F(GtkWindowTest, CloseRaisesOnCloseThenHides) {
    bool visibleDuringOnClose = false;
    // Reads Visible() from inside the callback, which proves the order: OnClose first, hiding
    // second.
    FWindow->OnClose = [&] { visibleDuringOnClose = FWindow->Visible(); };
    FWindow->Show();

    FWindow->Close();

    EXPECT_TRUE(visibleDuringOnClose);
    EXPECT_FALSE(FWindow->Visible());
}

TEST_F(GtkWindowTest, CloseButtonLeavesDestructionToTheOwner) {
    int closes = 0;
    FWindow->OnClose = [&] { ++closes; };
    FWindow->Show();

    gtk_window_close(FWindow->NativeWindow());  // as the window manager's close button

    // gtk_window_close only queues the request, so OnClose comes from a later turn of the main
    // loop. GTK destroys a window whose delete event nobody handles; the Show below works only if
    // the event was handled.
    ASSERT_TRUE(SpinUntil([&] { return closes == 1; }));
    EXPECT_FALSE(FWindow->Visible());
    FWindow->Show();  // the native window is still there
    EXPECT_TRUE(FWindow->Visible());
}

TEST_F(GtkWindowTest, OwnerMayDestroyTheWindowInsideOnClose) {
    // Deletes the window, and with it this very callback, while Close is still on the stack. Close
    // must therefore use no member once OnClose has returned.
    FWindow->OnClose = [&] { FWindow.reset(); };
    FWindow->Show();
    FWindow->Close();
    EXPECT_EQ(FWindow, nullptr);
}

TEST_F(GtkWindowTest, ShowModalReturnsWhenTheWindowCloses) {
    bool shown = false;
    FWindow->OnShown = [&] { shown = true; };
    // Posted beforehand because ShowModal blocks: the close has to run from the loop inside it.
    Application().PostToMainThread([&] { FWindow->Close(); });

    FWindow->ShowModal();

    EXPECT_TRUE(shown);
    EXPECT_FALSE(FWindow->Visible());
    // The modal flag must not outlast the call, or a later plain Show would be modal too.
    EXPECT_FALSE(gtk_window_get_modal(FWindow->NativeWindow()));
}

TEST_F(GtkWindowTest, ShowModalReturnsWhenTheOwnerDestroysTheWindow) {
    // Here ShowModal itself is still running when its object goes, so after its loop ends it may
    // not read members to learn whether the window closed.
    FWindow->OnClose = [&] { FWindow.reset(); };
    Application().PostToMainThread([&] { FWindow->Close(); });
    FWindow->ShowModal();
    EXPECT_EQ(FWindow, nullptr);
}

TEST_F(GtkWindowTest, CentresOverTheReferenceWindow) {
    TGtkWindow reference;
    reference.SetWidth(600);
    reference.SetHeight(400);
    gtk_window_move(reference.NativeWindow(), 100, 100);
    reference.Show();
    FWindow->SetWidth(200);
    FWindow->SetHeight(100);
    FWindow->Show();
    // Centring is worked out from both sizes, so both must have settled before SetPosition.
    ASSERT_TRUE(WaitForSize({200, 100}));
    ASSERT_TRUE(SpinUntil([&] { return reference.Size() == TSize{600, 400}; }));

    FWindow->SetPosition(platform::TPosition::OwnerFormCenter, &reference);

    // The reference covers 600x400 from (100, 100). For a 200x100 window x is 100 + (600 - 200) /
    // 2 = 300 and y is 100 + (400 - 100) / 2 = 250.
    EXPECT_TRUE(SpinUntil([&] {
        int x = 0;
        int y = 0;
        gtk_window_get_position(FWindow->NativeWindow(), &x, &y);
        return x == 300 && y == 250;
    }));
}

TEST_F(GtkWindowTest, BorderIconsAreKeptAndTheCloseButtonFollowsTheSystemMenu) {
    FWindow->Show();

    // The mask is kept as given, while GTK's deletable flag follows the system menu bit: off for
    // 0, on again once biSystemMenu is back.
    FWindow->SetBorderIcons(0);
    EXPECT_EQ(FWindow->BorderIcons(), 0u);
    EXPECT_FALSE(gtk_window_get_deletable(FWindow->NativeWindow()));

    FWindow->SetBorderIcons(platform::biSystemMenu | platform::biMinimize);
    EXPECT_EQ(FWindow->BorderIcons(), platform::biSystemMenu | platform::biMinimize);
    EXPECT_TRUE(gtk_window_get_deletable(FWindow->NativeWindow()));
}

TEST_F(GtkWindowTest, LoadingCoverSetsTheBusyCursorOverTheContent) {
    GtkWidget* content = gtk_drawing_area_new();
    FWindow->SetContent(content);
    FWindow->Show();
    FWindow->ShowLoadingCover();
    FWindow->ShowLoadingCover();  // once only
    ASSERT_TRUE(FWindow->LoadingCoverShown());

    GtkWidget* overlay = gtk_widget_get_parent(content);
    // The autoptr frees the list, not the widgets in it.
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(overlay));
    ASSERT_EQ(g_list_length(children), 2u);
    // Picks the child that is not the content, whatever order the container lists them in.
    GtkWidget* cover = GTK_WIDGET(children->data == content ? children->next->data : children->data);
    // The cursor belongs to the cover's GdkWindow, which exists only once the widget is realized.
    ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_realized(cover); }));
    EXPECT_NE(gdk_window_get_cursor(gtk_widget_get_window(cover)), nullptr);

    FWindow->RemoveLoadingCover();
    EXPECT_FALSE(FWindow->LoadingCoverShown());
    g_autoptr(GList) remaining = gtk_container_get_children(GTK_CONTAINER(overlay));
    EXPECT_EQ(g_list_length(remaining), 1u);
}

TEST_F(GtkWindowTest, ContentOutlivesTheWindow) {
    // Sinking the floating reference gives the test a reference of its own, so the widget can be
    // inspected after the window has gone.
    GtkWidget* content = g_object_ref_sink(gtk_drawing_area_new());
    bool destroyed = false;
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    auto markDestroyed = +[](GtkWidget*, gpointer flag) { *static_cast<bool*>(flag) = true; };
    g_signal_connect(content, "destroy", G_CALLBACK(markDestroyed), &destroyed);
    FWindow->SetContent(content);
    FWindow->Show();

    // Destroying a GTK container destroys its children too, so the window has to take the content
    // out first. A null parent and an unset flag show that it did.
    FWindow.reset();

    EXPECT_EQ(gtk_widget_get_parent(content), nullptr);
    EXPECT_FALSE(destroyed);
    // Releasing the last reference emits "destroy" as well, so the handler goes first.
    g_signal_handlers_disconnect_by_data(content, &destroyed);
    g_object_unref(content);
}

}  // namespace
}  // namespace corvane::test
