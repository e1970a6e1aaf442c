/*
 * Puts the application interface on top of GTK's main loop: CreateGtkApplication brings GTK up
 * first, then Run blocks in gtk_main until Terminate quits it. Timers are GLib sources whose ids
 * are kept until they are stopped or the application is destroyed. Posted work is handed to
 * RunWhenIdle, and windows, dialogs and the opener are thin layers over GTK and GIO.
 */
#include "platform/gtk/GtkApplication.h"

#include "platform/gtk/AboutBox.h"
#include "platform/gtk/Callbacks.h"
#include "platform/gtk/GtkWindow.h"
#include "platform/gtk/Handles.h"
#include "platform/gtk/MainLoop.h"
#include "platform/gtk/ModalDialog.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <limits>
#include <set>

namespace corvane::platform::gtk {

namespace {

// Asks GLib to keep the source after each tick, so a timer repeats until StopTimer or the
// destructor removes it and its id in FTimers stays valid.
gboolean RunTick(gpointer action) {
    CallGuarded("timer", *static_cast<TAction*>(action));
    return G_SOURCE_CONTINUE;
}

class TGioOpener final : public IOpener {
public:
    bool OpenUri(const std::string& uri) override {
        g_autoptr(GError) error = nullptr;
        return g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    }
};

class TGtkApplication final : public IApplication {
public:
    TGtkApplication() { AllowNestedLoops(); }

    // Removing a source also makes GLib call FreeAction on its tick.
    ~TGtkApplication() override {
        for (guint id : FTimers) g_source_remove(id);
    }

    void Run() override {
        if (!FTerminated) gtk_main();
    }

    // Also ends modal loops, and a later Run returns at once.
    void Terminate() override {
        FTerminated = true;
        EndNestedLoops();
        // GTK rejects a quit when no main loop is running; FTerminated covers that case by making
        // Run return.
        if (gtk_main_level() > 0) gtk_main_quit();
    }

    bool Terminated() const override { return FTerminated; }

    void PostToMainThread(std::function<void()> work) override {
        RunWhenIdle(std::move(work));
    }

    void ProcessMessages() override {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    }

    TTimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> tick) override {
        using TRep = std::chrono::milliseconds::rep;
        // Clamped before the cast, which would otherwise wrap: -5 becomes 0, and anything above
        // 4294967295 stays at that.
        const auto ms = std::clamp<TRep>(interval.count(), 0, std::numeric_limits<guint>::max());
        const guint id = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), RunTick,
                                            ActionForGLib(std::move(tick)), FreeAction);
        FTimers.insert(id);
        return id;
    }

    void StopTimer(TTimerId id) override {
        // An id that is unknown or already stopped never reaches GLib, so stopping twice is
        // harmless.
        if (FTimers.erase(id) > 0) g_source_remove(id);
    }

    std::unique_ptr<IWindow> CreateWindow() override { return std::make_unique<TGtkWindow>(); }

    IOpener& Opener() override { return FOpener; }

    void ShowError(const std::string& title, const std::string& message) override {
        // The message goes through "%s" so that a percent sign in it is shown as it is.
        const TWidgetPtr<GtkWidget> dialog(RefSink(gtk_message_dialog_new(
            nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str())));
        gtk_window_set_title(GTK_WINDOW(dialog.get()), title.c_str());
        RunModalDialog(GTK_DIALOG(dialog.get()));
    }

    void ShowAboutBox(const TAboutBoxContent& content) override { gtk::ShowAboutBox(content); }

private:
    bool FTerminated = false;
    std::set<guint> FTimers;
    TGioOpener FOpener;
};

}  // namespace

std::unique_ptr<IApplication> CreateGtkApplication(int& argc, char**& argv) {
    if (!gdk_display_get_default()) gdk_set_allowed_backends("x11,*");  // only before the display opens
    // Returns false where gtk_init would exit the process. GTK removes the options it recognises
    // from argc and argv, hence the references.
    if (!gtk_init_check(&argc, &argv)) return nullptr;
    return std::make_unique<TGtkApplication>();
}

}  // namespace corvane::platform::gtk
