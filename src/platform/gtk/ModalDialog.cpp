#include "platform/gtk/ModalDialog.h"

#include "platform/gtk/Handles.h"
#include "platform/gtk/MainLoop.h"

namespace corvane::platform::gtk {

namespace {

struct TDialogRun {
    GMainLoop* Loop;
    gint Response = GTK_RESPONSE_NONE;
};

void Responded(GtkDialog*, gint response, gpointer run) {
    auto* dialogRun = static_cast<TDialogRun*>(run);
    dialogRun->Response = response;
    g_main_loop_quit(dialogRun->Loop);
}

void Destroyed(GtkWidget*, gpointer run) { g_main_loop_quit(static_cast<TDialogRun*>(run)->Loop); }

}  // namespace

gint RunModalDialog(GtkDialog* dialog) {
    const TMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
    TDialogRun run{loop.get()};
    const TGObjectPtr<GtkDialog> keep(static_cast<GtkDialog*>(g_object_ref(dialog)));
    g_signal_connect(dialog, "response", G_CALLBACK(Responded), &run);
    g_signal_connect(dialog, "destroy", G_CALLBACK(Destroyed), &run);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_present(GTK_WINDOW(dialog));
    RunNestedLoop(loop.get());
    g_signal_handlers_disconnect_by_data(dialog, &run);
    return run.Response;
}

}  // namespace corvane::platform::gtk
