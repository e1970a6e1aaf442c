/*
 * Turns GTK's signal-driven dialogs into a call that waits for the answer. RunModalDialog connects
 * two handlers to a record on its stack, shows the dialog and runs a nested loop until one of them
 * quits it. NewMessageDialog builds a dialog that can be passed to it, with button ids counted up
 * from FirstButtonResponse.
 */
#include "platform/gtk/ModalDialog.h"

#include "platform/ModalHold.h"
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

// Leaves Response alone, so an answer given just before the dialog is destroyed is kept.
void Destroyed(GtkWidget*, gpointer run) { g_main_loop_quit(static_cast<TDialogRun*>(run)->Loop); }

}  // namespace

gint RunModalDialog(GtkDialog* dialog) {
    const TModalDialogScope pageMessagesWait;
    const TMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
    TDialogRun run{loop.get()};
    // Keeps the object valid for the disconnect below, even if the dialog is destroyed while the
    // loop runs.
    const TGObjectPtr<GtkDialog> keep(static_cast<GtkDialog*>(g_object_ref(dialog)));
    g_signal_connect(dialog, "response", G_CALLBACK(Responded), &run);
    g_signal_connect(dialog, "destroy", G_CALLBACK(Destroyed), &run);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_present(GTK_WINDOW(dialog));
    RunNestedLoop(loop.get());
    // `run` ends with this call, while the dialog may live on and emit more signals.
    g_signal_handlers_disconnect_by_data(dialog, &run);
    return run.Response;
}

TWidgetPtr<GtkWidget> NewMessageDialog(GtkWindow* parent, GtkMessageType type, const std::string& text,
                                       const std::string& secondaryText, const std::vector<std::string>& buttons) {
    // The text goes in through "%s", as a percent sign in it would otherwise be read as a format.
    TWidgetPtr<GtkWidget> widget(RefSink(gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, GTK_BUTTONS_NONE, "%s",
        text.c_str())));
    if (!secondaryText.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(widget.get()), "%s", secondaryText.c_str());
    GtkDialog* dialog = GTK_DIALOG(widget.get());
    gint response = FirstButtonResponse;
    // Three buttons get the ids 1000, 1001 and 1002.
    for (const std::string& caption : buttons.empty() ? std::vector<std::string>{"OK"} : buttons) {
        GtkWidget* button = gtk_dialog_add_button(dialog, caption.c_str(), response++);
        // With underlines in use, GTK would take the "_" in a caption as a mnemonic mark and not
        // show it.
        gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    }
    gtk_dialog_set_default_response(dialog, FirstButtonResponse);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(dialog, FirstButtonResponse));
    return widget;
}

}  // namespace corvane::platform::gtk
