#include "platform/gtk/GtkDialogs.h"

#include "platform/gtk/GtkWindow.h"
#include "platform/gtk/Handles.h"
#include "platform/gtk/ModalDialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform::gtk {

namespace {

// Option flags by ordinal; the others have no GTK counterpart and are carried without effect.
constexpr std::size_t ofOverwritePrompt = 1;
constexpr std::size_t ofAllowMultiSelect = 6;
constexpr std::size_t ofForceShowHidden = 21;


GtkWindow* NativeParent(const IWindow* parent) {
    const auto* window = dynamic_cast<const TGtkWindow*>(parent);
    return window ? window->NativeWindow() : nullptr;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// "Text|*.txt;*.text|All|*.*": one filter per description and its patterns,
// selected by a 1-based index (out of range: the first).
void AddFilters(GtkFileChooser* chooser, const std::string& filter, int index) {
    if (filter.empty()) return;
    const std::vector<std::string> parts = Split(filter, '|');
    for (std::size_t pair = 0; pair + 1 < parts.size(); pair += 2) {
        GtkFileFilter* fileFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(fileFilter, parts[pair].c_str());
        for (const std::string& pattern : Split(parts[pair + 1], ';')) {
            // "*.*" means every file in these filters, names without a dot too.
            const std::string trimmed = Trimmed(pattern);
            if (!trimmed.empty()) gtk_file_filter_add_pattern(fileFilter, trimmed == "*.*" ? "*" : trimmed.c_str());
        }
        gtk_file_chooser_add_filter(chooser, fileFilter);
        if (static_cast<int>(pair / 2) + 1 == index) gtk_file_chooser_set_filter(chooser, fileFilter);
    }
}

// A folder part opens the chooser there; the name is proposed when saving
// and selected when opening.
void SetInitialFile(GtkFileChooser* chooser, const TFileDialogRequest& request) {
    const std::filesystem::path path(request.FileName);
    const std::string folder = path.parent_path().string();
    const std::string name = path.filename().string();
    if (!request.Save && !name.empty()) {
        gtk_file_chooser_set_filename(chooser, request.FileName.c_str());
        return;
    }
    if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (request.Save && !name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
}

void Configure(GtkFileChooser* chooser, const TFileDialogRequest& request) {
    SetInitialFile(chooser, request);
    AddFilters(chooser, request.Filter, request.FilterIndex);
    gtk_file_chooser_set_show_hidden(chooser, request.Options.test(ofForceShowHidden));
    // Opening only accepts existing files, which also covers ofFileMustExist and
    // ofPathMustExist. Saving leaves GTK's replace question off (see ConfirmReplace).
    if (!request.Save) gtk_file_chooser_set_select_multiple(chooser, request.Options.test(ofAllowMultiSelect));
}

std::vector<std::string> ChosenFiles(GtkFileChooser* chooser) {
    std::vector<std::string> files;
    GSList* chosen = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = chosen; item; item = item->next) files.emplace_back(static_cast<const char*>(item->data));
    g_slist_free_full(chosen, g_free);
    return files;
}

// Taken as the chooser answers: GTK may still change its selection or entry
// (a folder finishing loading) before the modal loop has returned.
void KeepChosenFiles(GtkDialog* dialog, gint response, gpointer files) {
    if (response == GTK_RESPONSE_ACCEPT) {
        *static_cast<std::vector<std::string>*>(files) = ChosenFiles(GTK_FILE_CHOOSER(dialog));
    }
}

std::string WithDefaultExt(const std::string& file, std::string_view defaultExt) {
    if (defaultExt.starts_with('.')) defaultExt.remove_prefix(1);
    if (defaultExt.empty() || std::filesystem::path(file).has_extension()) return file;
    return file + "." + std::string(defaultExt);
}

// Asked here rather than by GTK: GTK judges the name when the user accepts,
// but its entry may complete it to an existing name (once the folder has
// loaded) before the answer is read, and the default extension comes later still.
bool ConfirmReplace(GtkWindow* chooser, const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    const TWidgetPtr<GtkWidget> dialog(RefSink(gtk_message_dialog_new(
        chooser, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE, "A file named \u201c%s\u201d already exists. Do you want to replace it?", name.c_str())));
    gtk_dialog_add_buttons(GTK_DIALOG(dialog.get()), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT,
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_CANCEL);
    return RunModalDialog(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT;
}

GtkMessageType MessageType(TAlertStyle style) {
    switch (style) {
    case TAlertStyle::Warning: return GTK_MESSAGE_WARNING;
    case TAlertStyle::Informational: return GTK_MESSAGE_INFO;
    case TAlertStyle::Critical: return GTK_MESSAGE_ERROR;
    case TAlertStyle::Default: break;
    }
    return GTK_MESSAGE_OTHER;
}

// The check box sits below the texts.
TGObjectPtr<GtkToggleButton> AddCheckBox(GtkMessageDialog* dialog, const TAlertRequest& request) {
    GtkWidget* checkBox = gtk_check_button_new_with_label(request.SuppressionTitle.c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checkBox), request.SuppressionChecked);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog)), checkBox);
    gtk_widget_show(checkBox);
    // Its state is read after the dialog has gone.
    return TGObjectPtr<GtkToggleButton>(GTK_TOGGLE_BUTTON(g_object_ref(checkBox)));
}

class TGtkDialogs final : public IDialogs {
public:
    TFileDialogResult RunFileDialog(const TFileDialogRequest& request, const IWindow* parent) override {
        std::vector<std::string> files;  // outlives the dialog that fills it
        const TWidgetPtr<GtkWidget> dialog(RefSink(gtk_file_chooser_dialog_new(
            request.Title.c_str(), NativeParent(parent),
            request.Save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
            GTK_RESPONSE_CANCEL, request.Save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr)));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
        gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_ACCEPT);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog.get()), TRUE);
        Configure(chooser, request);
        g_signal_connect(dialog.get(), "response", G_CALLBACK(KeepChosenFiles), &files);

        while (RunModalDialog(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT) {
            if (files.empty()) return {};
            if (request.Save) {
                const std::string file = WithDefaultExt(files.front(), request.DefaultExt);
                const bool replaces =
                    request.Options.test(ofOverwritePrompt) && g_file_test(file.c_str(), G_FILE_TEST_EXISTS);
                if (replaces && !ConfirmReplace(GTK_WINDOW(dialog.get()), file)) continue;
                return {true, {file}, file};
            }
            return {true, files, files.front()};
        }
        return {};
    }

    TAlertResult RunAlert(const TAlertRequest& request, const IWindow* parent) override {
        const TWidgetPtr<GtkWidget> widget = NewMessageDialog(NativeParent(parent), MessageType(request.Style),
                                                              request.MessageText, request.InformativeText,
                                                              request.Buttons);
        GtkDialog* dialog = GTK_DIALOG(widget.get());
        const int buttons = std::max(static_cast<int>(request.Buttons.size()), 1);
        const int lastResponse = FirstButtonResponse + buttons - 1;
        const bool severalButtons = lastResponse > FirstButtonResponse;
        if (severalButtons) {
            // Closing is no choice among several buttons: the dialog stays (GTK would destroy it).
            gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
            g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_true), nullptr);
        }
        const auto checkBox =
            request.ShowsSuppressionButton ? AddCheckBox(GTK_MESSAGE_DIALOG(dialog), request) : nullptr;

        gint response = GTK_RESPONSE_NONE;
        do {
            response = RunModalDialog(dialog);
        } while (response == GTK_RESPONSE_DELETE_EVENT && severalButtons);
        const bool pressed = response >= FirstButtonResponse && response <= lastResponse;
        return {pressed ? response : lastResponse, checkBox && gtk_toggle_button_get_active(checkBox.get())};
    }
};

}  // namespace

std::unique_ptr<IDialogs> CreateGtkDialogs() { return std::make_unique<TGtkDialogs>(); }

}  // namespace corvane::platform::gtk
