/*
 * Checks the application object's message loop: posted work, timers, modal loops, the error dialog
 * and termination. Tests queue closures first and then turn the loop with SpinUntil, Run,
 * ShowError or ProcessMessages; the closures write to locals of the test that are checked once the
 * loop has returned. Those locals have to outlive the closures, so timers are stopped before a
 * test ends.
 */
#include "support/gtk/GtkTestSupport.h"

#include "platform/Application.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {
namespace {

using platform::Application;

class GtkApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh application, so one test's Terminate does not carry over into the
        // next.
        if (!StartGtkApplication()) GTEST_SKIP() << "needs a display (DISPLAY is not set)";
    }
};

TEST_F(GtkApplicationTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> order;
    bool allOnMainThread = true;
    std::thread poster([&] {
        for (int i = 0; i < 50; ++i) {
            // The loop counter is copied because the closure runs after it has moved on; the rest
            // is shared by reference. No lock guards order, as the poster is joined before the
            // main thread starts running the work.
            Application().PostToMainThread([&, i] {
                allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
                order.push_back(i);
            });
        }
    });
    poster.join();

    ASSERT_TRUE(SpinUntil([&] { return order.size() == 50; }));
    EXPECT_TRUE(allOnMainThread);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(GtkApplicationTest, WorkThatThrowsDoesNotStopLaterWork) {
    bool laterRan = false;
    Application().PostToMainThread([] { throw std::runtime_error("queued work failed"); });
    Application().PostToMainThread([&] { laterRan = true; });
    EXPECT_TRUE(SpinUntil([&] { return laterRan; }));
}

TEST_F(GtkApplicationTest, TimerTicksUntilStoppedFromItsOwnTick) {
    int ticks = 0;
    platform::TTimerId id = 0;
    // The closure takes id by reference, since its value is assigned after the timer is made.
    // Ticks 1 and 2 go on, tick 3 stops the timer from within its own callback.
    id = Application().StartTimer(std::chrono::milliseconds(1), [&] {
        if (++ticks == 3) Application().StopTimer(id);
    });
    ASSERT_TRUE(SpinUntil([&] { return ticks == 3; }));

    // A later tick would show within a few more turns of a 1 ms timer.
    bool later = false;
    const auto probe = Application().StartTimer(std::chrono::milliseconds(20), [&] { later = true; });
    ASSERT_TRUE(SpinUntil([&] { return later; }));
    Application().StopTimer(probe);
    EXPECT_EQ(ticks, 3);
    Application().StopTimer(id);  // stopping again is harmless
}

TEST_F(GtkApplicationTest, TimerThatThrowsKeepsTicking) {
    int ticks = 0;
    const auto id = Application().StartTimer(std::chrono::milliseconds(1), [&] {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    EXPECT_TRUE(SpinUntil([&] { return ticks >= 3; }));
    Application().StopTimer(id);
}

TEST_F(GtkApplicationTest, TerminateBeforeRunMakesRunReturnAtOnce) {
    Application().Terminate();
    Application().Run();
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(GtkApplicationTest, TerminateInsideAModalWindowEndsTheModalLoopAndRun) {
    auto window = Application().CreateWindow();
    bool modalReturned = false;
    Application().PostToMainThread([&] {
        // Terminate is queued before ShowModal because ShowModal blocks here; the modal loop then
        // runs it, and the end of that loop has to lead on to the end of Run.
        Application().PostToMainThread([] { Application().Terminate(); });
        window->ShowModal();
        modalReturned = true;
    });
    Application().Run();
    EXPECT_TRUE(modalReturned);
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(GtkApplicationTest, ShowErrorIsAModalErrorDialogWithOneOkButton) {
    GtkMessageType type = GTK_MESSAGE_OTHER;
    std::string title;
    std::string text;
    bool modal = false;
    bool okOnly = false;
    // ShowError blocks until the dialog is answered, so this closure runs inside its modal loop
    // and answers it. Findings are stored and checked afterwards; type starts as GTK_MESSAGE_OTHER
    // so that an unread value fails the check.
    Application().PostToMainThread([&] {
        GtkWidget* dialog = nullptr;
        g_autoptr(GList) toplevels = gtk_window_list_toplevels();
        for (GList* item = toplevels; item; item = item->next) {
            auto* window = GTK_WIDGET(item->data);
            if (GTK_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(window)) dialog = window;
        }
        if (!dialog) return Application().Terminate();  // ends the wait
        g_autofree char* message = nullptr;
        g_object_get(dialog, "message-type", &type, "text", &message, nullptr);
        text = message ? message : "";
        title = gtk_window_get_title(GTK_WINDOW(dialog));
        modal = gtk_window_get_modal(GTK_WINDOW(dialog));
        okOnly = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK) != nullptr &&
                 gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL) == nullptr;
        // The response comes last because it ends the dialog, which may be gone afterwards.
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    });

    Application().ShowError("Corvane", "Resource app.Main.json not found.");

    EXPECT_FALSE(Application().Terminated());
    EXPECT_EQ(type, GTK_MESSAGE_ERROR);
    EXPECT_EQ(title, "Corvane");
    EXPECT_EQ(text, "Resource app.Main.json not found.");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(okOnly);
}

TEST_F(GtkApplicationTest, ProcessMessagesRunsPendingWorkWithoutWaiting) {
    bool ran = false;
    Application().PostToMainThread([&] { ran = true; });
    Application().ProcessMessages();
    EXPECT_TRUE(ran);
    Application().ProcessMessages();  // nothing pending: returns
}

}  // namespace
}  // namespace corvane::test
