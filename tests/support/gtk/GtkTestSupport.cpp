/*
 * Drives a real GTK application from tests: it turns the main loop, searches widget trees and puts
 * key and mouse events into GDK's queue. StartGtkApplication has to succeed before the widget and
 * event functions are used. SpinUntil blocks its caller while it turns the loop, whereas
 * RepeatUntil only leaves a timer behind for a running loop to call. Both share one time limit,
 * and PressKey waits through SpinUntil.
 */
#include "support/gtk/GtkTestSupport.h"

#include "platform/gtk/GtkApplication.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace corvane::test {

namespace {
constexpr guint GiveUpSeconds = 30;
constexpr guint StepMilliseconds = 10;

// Runs at most once per SpinUntil: G_SOURCE_REMOVE destroys the timeout, so SpinUntil must not
// remove it again once the flag is set.
gboolean GiveUp(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

// Counts finished tests; a repeat started under an earlier count stops.
std::uint64_t& FinishedTests() {
    static std::uint64_t count = 0;
    return count;
}

class TStopRepeatsAtTestEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ++FinishedTests(); }
};

// GiveUpAt is a g_get_monotonic_time value in microseconds; Test is the FinishedTests count at the
// moment the repeat began.
struct TRepeat {
    std::function<bool()> Step;
    gint64 GiveUpAt;
    std::uint64_t Test;
};

gboolean RunStep(gpointer data) {
    auto* repeat = static_cast<TRepeat*>(data);
    // The count is compared first, so a step whose test has ended is not called; what it captured
    // may be gone by then.
    if (repeat->Test != FinishedTests() || repeat->Step()) return G_SOURCE_REMOVE;
    if (g_get_monotonic_time() < repeat->GiveUpAt) return G_SOURCE_CONTINUE;
    platform::Application().Terminate();
    return G_SOURCE_REMOVE;
}

void FreeRepeat(gpointer data) { const std::unique_ptr<TRepeat> owned(static_cast<TRepeat*>(data)); }

void CollectLabels(GtkWidget* widget, gpointer texts) {
    if (GTK_IS_LABEL(widget)) {
        static_cast<std::vector<std::string>*>(texts)->push_back(gtk_label_get_text(GTK_LABEL(widget)));
    }
    // gtk_container_forall also visits a container's internal children, which
    // gtk_container_get_children in FindWidget may leave out.
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), CollectLabels, texts);
}

// On "event", which comes before "key-press-event" and its handlers that may stop it.
gboolean CountKeyPress(GtkWidget*, GdkEvent* event, gpointer count) {
    if (event->type == GDK_KEY_PRESS) ++*static_cast<int*>(count);
    return FALSE;
}
}  // namespace

bool StartGtkApplication(platform::TPlatformServices services) {
    if (!std::getenv("DISPLAY")) return false;
    int argc = 0;
    char** argv = nullptr;
    auto application = platform::gtk::CreateGtkApplication(argc, argv);
    if (!application) return false;
    services.Application = std::move(application);
    platform::InstallPlatform(std::move(services));
    return true;
}

bool SpinUntil(const std::function<bool()>& done) {
    bool gaveUp = false;
    const guint guard = g_timeout_add_seconds(GiveUpSeconds, GiveUp, &gaveUp);
    while (!done() && !gaveUp) g_main_context_iteration(nullptr, TRUE);
    if (!gaveUp) g_source_remove(guard);
    // `done` is called again after the loop, so it must not consume what it checks.
    return done();
}

void RepeatUntil(std::function<bool()> step) {
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new TStopRepeatsAtTestEnd);  // gtest owns it
        return true;
    }();
    (void)listening;
    auto repeat = std::make_unique<TRepeat>(
        TRepeat{std::move(step), g_get_monotonic_time() + gint64{GiveUpSeconds} * G_USEC_PER_SEC, FinishedTests()});
    // release() hands the repeat to the timeout, and FreeRepeat deletes it when the timeout goes.
    // The first step comes 10 ms later at the earliest, and GLib does not start another while one
    // is still running.
    g_timeout_add_full(G_PRIORITY_DEFAULT, StepMilliseconds, RunStep, repeat.release(), FreeRepeat);
}

GtkWidget* FindWidget(GtkWidget* root, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* child = children; child; child = child->next) {
        if (GtkWidget* found = FindWidget(GTK_WIDGET(child->data), type)) return found;
    }
    return nullptr;
}

GtkWindow* FindToplevel(const std::function<bool(GtkWindow*)>& match) {
    g_autoptr(GList) toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        auto* window = GTK_WINDOW(item->data);
        if (gtk_widget_get_visible(GTK_WIDGET(window)) && match(window)) return window;
    }
    return nullptr;
}

std::vector<std::string> LabelTexts(GtkWidget* root) {
    std::vector<std::string> texts;
    CollectLabels(root, &texts);
    return texts;
}

// Put into GDK's queue as the X server's events would be; X events sent from
// outside do not reach a GDK that listens for XInput 2.
void PressKey(GtkWindow* window, guint keyval, GdkModifierType modifiers) {
    int presses = 0;
    const gulong counter = g_signal_connect(window, "event", G_CALLBACK(CountKeyPress), &presses);
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    g_autofree GdkKeymapKey* keys = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // gdk_event_free drops the event's reference to its window, so the event needs one of its
        // own.
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = modifiers;
        event->key.keyval = keyval;
        // If no key of the layout gives `keyval`, code and group are 0 and `keyval` alone names
        // the key.
        event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        gdk_event_put(event);
        gdk_event_free(event);
    }
    // Only the press is awaited; the release may still be queued on return.
    SpinUntil([&] { return presses > 0; });
    g_signal_handler_disconnect(window, counter);
}

void Click(GtkWidget* widget, int x, int y) {
    GdkWindow* target = gtk_widget_get_window(widget);
    int targetX = x;
    int targetY = y;
    // A widget without its own GdkWindow uses its parent's, so its allocation is added: a click at
    // (5, 5) of a widget at (10, 40) goes to (15, 45).
    if (!gtk_widget_get_has_window(widget)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        targetX += allocation.x;
        targetY += allocation.y;
    }
    GdkDisplay* display = gtk_widget_get_display(widget);
    for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(target));
        event->button.send_event = TRUE;
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = targetX;
        event->button.y = targetY;
        event->button.button = 1;
        gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
        // GDK queues a copy, so the event can be freed right away. The click takes effect when the
        // main loop next runs.
        gdk_event_put(event);
        gdk_event_free(event);
    }
}

}  // namespace corvane::test
