#include "platform/gtk/FileDrag.h"

#include "platform/gtk/Callbacks.h"
#include "platform/gtk/Handles.h"

#include <gtk/gtk.h>

#include <memory>

namespace corvane::platform::gtk {

namespace {

constexpr int IconSize = 32;

enum TTarget : guint { UriTarget, TextTarget };

// A path that names nothing still gets the icon its name suggests.
GIcon* IconOf(const std::string& path) {
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return g_content_type_get_icon("inode/directory");
    g_autofree char* type = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
    return g_content_type_get_icon(type);
}

std::string FileUri(const std::string& path) {
    g_autoptr(GFile) location = g_file_new_for_path(path.c_str());
    g_autofree char* uri = g_file_get_uri(location);
    return uri;
}

// What one drag offers; lives as long as its source widget.
struct TDraggedFile {
    TDraggedFile(const std::string& path, GtkWidget* page)
        : Path(path), Uri(FileUri(path)), Icon(IconOf(path)), Page(page) {}

    std::string Path;
    std::string Uri;
    TGObjectPtr<GIcon> Icon;
    TGWeakRef<GtkWidget> Page;
};

// Kept on the page's view. WebKit begins a drag of its own (an image, a link,
// a selection) when the pointer moves during a press; the page may ask for the
// file drag before or after that happens, and in both orders the file wins.
struct TPageDrags {
    GdkDragContext* PageDrag = nullptr;  // the view's own drag, from its drag-begin to its drag-end
    GdkDragContext* FileDrag = nullptr;  // ours, likewise
    std::string FileOfThisPress;         // the file drag asked for since the button went down
};

template <typename T>
void FreeOwned(gpointer owned) {
    const std::unique_ptr<T> release(static_cast<T*>(owned));
}

TDraggedFile& DraggedFile(GtkWidget* source) {
    return *static_cast<TDraggedFile*>(g_object_get_data(G_OBJECT(source), "corvane-dragged-file"));
}

TPageDrags* PageDragsOf(GtkWidget* page) {
    return static_cast<TPageDrags*>(g_object_get_data(G_OBJECT(page), "corvane-page-drags"));
}

void OnDragBegin(GtkWidget* source, GdkDragContext* context, gpointer) {
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    g_autoptr(GtkIconInfo) info =
        gtk_icon_theme_lookup_by_gicon(theme, DraggedFile(source).Icon.get(), IconSize, GTK_ICON_LOOKUP_FORCE_SIZE);
    g_autoptr(GdkPixbuf) icon = info ? gtk_icon_info_load_icon(info, nullptr) : nullptr;
    if (icon) {
        gtk_drag_set_icon_pixbuf(context, icon, IconSize / 2, IconSize / 2);
    } else {
        gtk_drag_set_icon_default(context);
    }
}

void OnDragDataGet(GtkWidget* source, GdkDragContext*, GtkSelectionData* data, guint target, guint, gpointer) {
    const TDraggedFile& file = DraggedFile(source);
    if (target == UriTarget) {
        const char* uris[] = {file.Uri.c_str(), nullptr};
        gtk_selection_data_set_uris(data, const_cast<char**>(uris));
    } else {
        gtk_selection_data_set_text(data, file.Path.c_str(), -1);
    }
}

// Escape or a failed drop ends the press's file drag for good; a broken grab
// is the page's view taking the pointer, and the file drag comes back after it.
gboolean OnDragFailed(GtkWidget* source, GdkDragContext*, GtkDragResult result, gpointer) {
    if (result == GTK_DRAG_RESULT_GRAB_BROKEN) return FALSE;
    if (const auto page = DraggedFile(source).Page.Get()) PageDragsOf(page.get())->FileOfThisPress.clear();
    return FALSE;
}

// The source goes with its drag, once GTK has finished with the drag.
void OnDragEnd(GtkWidget* source, GdkDragContext* context, gpointer) {
    if (const auto page = DraggedFile(source).Page.Get()) {
        TPageDrags& drags = *PageDragsOf(page.get());
        if (drags.FileDrag == context) drags.FileDrag = nullptr;
    }
    RunWhenIdle([source] { gtk_widget_destroy(source); });
}

bool FirstButtonHeld(GdkDisplay* display) {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkModifierType state{};
    gdk_device_get_state(pointer, gdk_screen_get_root_window(gdk_display_get_default_screen(display)), nullptr, &state);
    return (state & GDK_BUTTON1_MASK) != 0;
}

void BeginFileDrag(GtkWidget* page, const std::string& path) {
    auto file = std::make_unique<TDraggedFile>(path, page);

    // An invisible widget of its own: the page's web view keeps its own drag handling.
    GtkWidget* source = gtk_invisible_new();
    g_object_set_data_full(G_OBJECT(source), "corvane-dragged-file", file.release(), FreeOwned<TDraggedFile>);
    g_signal_connect(source, "drag-begin", G_CALLBACK(OnDragBegin), nullptr);
    g_signal_connect(source, "drag-data-get", G_CALLBACK(OnDragDataGet), nullptr);
    g_signal_connect(source, "drag-failed", G_CALLBACK(OnDragFailed), nullptr);
    g_signal_connect(source, "drag-end", G_CALLBACK(OnDragEnd), nullptr);

    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(targets, UriTarget);
    gtk_target_list_add_text_targets(targets, TextTarget);
    // Without an event GTK grabs the pointer of the default seat at the current time.
    GdkDragContext* context = gtk_drag_begin_with_coordinates(
        source, targets, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK), 1, nullptr, -1, -1);
    gtk_target_list_unref(targets);
    if (!context) {
        gtk_widget_destroy(source);
        return;
    }
    PageDragsOf(page)->FileDrag = context;
}

// Runs `work` on the page once the main loop is idle, unless the page is gone by then.
void RunForPageWhenIdle(GtkWidget* page, void (*work)(GtkWidget*), int priority = G_PRIORITY_DEFAULT_IDLE) {
    RunWhenIdle([weakPage = std::make_shared<TGWeakRef<GtkWidget>>(page), work] {
        if (const auto alive = weakPage->Get()) work(alive.get());
    }, priority);
}

// Once per press: a later take-over may have been queued before this one ran.
void DragFileOfThisPress(GtkWidget* page) {
    if (PageDragsOf(page)->FileDrag) return;
    const std::string file = PageDragsOf(page)->FileOfThisPress;
    if (!file.empty() && FirstButtonHeld(gtk_widget_get_display(page))) BeginFileDrag(page, file);
}

// Cancels the view's own drag, if one runs, and drags the press's file
// instead. A file drag already running goes too: once the view's drag has
// taken the pointer from it, it cannot get it back. Drag-end clears both.
// The new drag begins only when idle: a cancelled drag lets go of the
// pointer after its drag-end, which would break a grab taken at once.
void TakeOverPress(GtkWidget* page) {
    TPageDrags& drags = *PageDragsOf(page);
    const std::string file = drags.FileOfThisPress;
    if (drags.PageDrag) gtk_drag_cancel(drags.PageDrag);
    if (drags.FileDrag) gtk_drag_cancel(drags.FileDrag);
    drags.FileOfThisPress = file;  // not given up like a drag the user cancelled
    RunForPageWhenIdle(page, DragFileOfThisPress);
}

gboolean OnPagePress(GtkWidget* page, GdkEventButton*, gpointer) {
    PageDragsOf(page)->FileOfThisPress.clear();
    return FALSE;
}

void OnPageDragBegin(GtkWidget* page, GdkDragContext* context, gpointer) {
    TPageDrags& drags = *PageDragsOf(page);
    drags.PageDrag = context;
    if (drags.FileOfThisPress.empty()) return;
    // GTK is still setting the view's drag up; it is cancelled as soon as that is done.
    RunForPageWhenIdle(page, TakeOverPress, G_PRIORITY_DEFAULT);
}

void OnPageDragEnd(GtkWidget* page, GdkDragContext* context, gpointer) {
    TPageDrags& drags = *PageDragsOf(page);
    if (drags.PageDrag == context) drags.PageDrag = nullptr;
}

}  // namespace

void WatchPageDrags(GtkWidget* page) {
    if (PageDragsOf(page)) return;
    g_object_set_data_full(G_OBJECT(page), "corvane-page-drags", std::make_unique<TPageDrags>().release(),
                           FreeOwned<TPageDrags>);
    g_signal_connect(page, "button-press-event", G_CALLBACK(OnPagePress), nullptr);
    g_signal_connect(page, "drag-begin", G_CALLBACK(OnPageDragBegin), nullptr);
    g_signal_connect(page, "drag-end", G_CALLBACK(OnPageDragEnd), nullptr);
}

void StartFileDrag(GtkWidget* page, const std::string& path) {
    if (!page || !FirstButtonHeld(gtk_widget_get_display(page))) return;
    WatchPageDrags(page);
    PageDragsOf(page)->FileOfThisPress = path;
    TakeOverPress(page);
}

}  // namespace corvane::platform::gtk
