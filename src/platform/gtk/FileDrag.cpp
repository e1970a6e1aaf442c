#include "platform/gtk/FileDrag.h"

#include "platform/gtk/Handles.h"

#include <gtk/gtk.h>

#include <memory>

namespace corvane::platform::gtk {

namespace {

constexpr int IconSize = 32;

enum TTarget : guint { UriTarget, TextTarget };

// What one drag offers; lives as long as its source widget.
struct TDraggedFile {
    std::string Path;
    std::string Uri;
    TGObjectPtr<GIcon> Icon;
};

TDraggedFile* DraggedFile(GtkWidget* source) {
    return static_cast<TDraggedFile*>(g_object_get_data(G_OBJECT(source), "corvane-dragged-file"));
}

void FreeDraggedFile(gpointer file) { const std::unique_ptr<TDraggedFile> owned(static_cast<TDraggedFile*>(file)); }

// A path that names nothing still gets the icon its name suggests.
GIcon* IconOf(const std::string& path) {
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return g_content_type_get_icon("inode/directory");
    g_autofree char* type = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
    return g_content_type_get_icon(type);
}

void OnDragBegin(GtkWidget* source, GdkDragContext* context, gpointer) {
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    g_autoptr(GtkIconInfo) info =
        gtk_icon_theme_lookup_by_gicon(theme, DraggedFile(source)->Icon.get(), IconSize, GTK_ICON_LOOKUP_FORCE_SIZE);
    g_autoptr(GdkPixbuf) icon = info ? gtk_icon_info_load_icon(info, nullptr) : nullptr;
    if (icon) {
        gtk_drag_set_icon_pixbuf(context, icon, IconSize / 2, IconSize / 2);
    } else {
        gtk_drag_set_icon_default(context);
    }
}

void OnDragDataGet(GtkWidget* source, GdkDragContext*, GtkSelectionData* data, guint target, guint, gpointer) {
    const TDraggedFile* file = DraggedFile(source);
    if (target == UriTarget) {
        const char* uris[] = {file->Uri.c_str(), nullptr};
        gtk_selection_data_set_uris(data, const_cast<char**>(uris));
    } else {
        gtk_selection_data_set_text(data, file->Path.c_str(), -1);
    }
}

// The source goes with its drag, once GTK has finished with the drag.
void OnDragEnd(GtkWidget* source, GdkDragContext*, gpointer) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer widget) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(widget));
        return G_SOURCE_REMOVE;
    }, source, nullptr);
}

bool FirstButtonHeld(GdkDisplay* display) {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkModifierType state{};
    gdk_device_get_state(pointer, gdk_screen_get_root_window(gdk_display_get_default_screen(display)), nullptr, &state);
    return (state & GDK_BUTTON1_MASK) != 0;
}

}  // namespace

void StartFileDrag(const std::string& path) {
    if (!FirstButtonHeld(gdk_display_get_default())) return;

    auto file = std::make_unique<TDraggedFile>();
    file->Path = path;
    g_autoptr(GFile) location = g_file_new_for_path(path.c_str());
    g_autofree char* uri = g_file_get_uri(location);
    file->Uri = uri;
    file->Icon.reset(IconOf(path));

    // An invisible widget of its own: the page's web view keeps its own drag handling.
    GtkWidget* source = gtk_invisible_new();
    g_object_set_data_full(G_OBJECT(source), "corvane-dragged-file", file.release(), FreeDraggedFile);
    g_signal_connect(source, "drag-begin", G_CALLBACK(OnDragBegin), nullptr);
    g_signal_connect(source, "drag-data-get", G_CALLBACK(OnDragDataGet), nullptr);
    g_signal_connect(source, "drag-end", G_CALLBACK(OnDragEnd), nullptr);

    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(targets, UriTarget);
    gtk_target_list_add_text_targets(targets, TextTarget);
    // Without an event GTK grabs the pointer of the default seat at the current time.
    GdkDragContext* context = gtk_drag_begin_with_coordinates(
        source, targets, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK), 1, nullptr, -1, -1);
    gtk_target_list_unref(targets);
    if (!context) gtk_widget_destroy(source);
}

}  // namespace corvane::platform::gtk
