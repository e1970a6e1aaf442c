/*
 * Implements the top-level window on GTK 3: its layout, size, showing and closing, modal runs,
 * menu bar, buttons and loading cover. Requests go to GTK, and the window system answers later
 * through signals whose handlers update the stored sizes and call the owner's callbacks. A
 * requested size is kept until that answer comes, so that further requests can build on it. The
 * owner may destroy the window from within a callback, so code that goes on after closing or after
 * a nested loop first checks that the object is still alive. Hiding or destroying the window ends
 * its modal loop.
 */
#include "platform/gtk/GtkWindow.h"

#include "platform/gtk/Callbacks.h"
#include "platform/gtk/FileDrag.h"
#include "platform/gtk/MainLoop.h"

#include <algorithm>
#include <utility>

namespace corvane::platform::gtk {

namespace {

constexpr TSize DefaultClientSize{640, 480};

GtkBox* NewVerticalBox() { return GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)); }

// The cover is plain opaque white whatever the theme.
gboolean PaintWhite(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // TRUE ends the drawing here, so the event box does not paint its themed background over the
    // white.
    return TRUE;
}

// Runs on "realize", since the cover has no GdkWindow to carry a cursor before that.
void SetBusyCursor(GtkWidget* cover, gpointer) {
    g_autoptr(GdkCursor) cursor = gdk_cursor_new_from_name(gtk_widget_get_display(cover), "wait");
    gdk_window_set_cursor(gtk_widget_get_window(cover), cursor);
}

void RunTopButtonAction(GtkButton*, gpointer action) {
    CallGuarded("button click", *static_cast<TAction*>(action));
}

// The height the widget asks for, not the one it has, so it also works before the first layout. A
// hidden widget takes no room and counts as 0.
int NaturalHeight(GtkWidget* widget) {
    if (!gtk_widget_get_visible(widget)) return 0;
    int natural = 0;
    gtk_widget_get_preferred_height(widget, nullptr, &natural);
    return natural;
}

}  // namespace

TGtkWindow::TGtkWindow()
    : FWindow(RefSink(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      FLayout(NewVerticalBox()),
      FTopArea(NewVerticalBox()),
      FTopButtons(NewVerticalBox()),
      FOverlay(GTK_OVERLAY(gtk_overlay_new())) {
    gtk_box_pack_start(FLayout, GTK_WIDGET(FTopArea), FALSE, FALSE, 0);
    gtk_box_pack_start(FLayout, GTK_WIDGET(FTopButtons), FALSE, FALSE, 0);
    // Only the overlay expands; the two boxes above keep their natural height, and SetClientSize
    // depends on that.
    gtk_box_pack_start(FLayout, GTK_WIDGET(FOverlay), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(FWindow.get()), GTK_WIDGET(FLayout));
    gtk_widget_show_all(GTK_WIDGET(FLayout));
    gtk_window_set_default_size(NativeWindow(), DefaultClientSize.Width, DefaultClientSize.Height);

    g_signal_connect(FWindow.get(), "delete-event", G_CALLBACK(OnDeleteEvent), this);
    g_signal_connect(FWindow.get(), "configure-event", G_CALLBACK(OnConfigureEvent), this);
    g_signal_connect_after(FWindow.get(), "show", G_CALLBACK(OnShow), this);
    g_signal_connect_after(FWindow.get(), "realize", G_CALLBACK(OnRealize), this);
}

TGtkWindow::~TGtkWindow() {
    // A ShowModal still on the stack returns, sees that the object has gone and touches no member.
    QuitModalLoop();
    // The signals carry `this`, so they must be cut before the GTK window is torn down.
    g_signal_handlers_disconnect_by_data(FWindow.get(), this);
    SetContent(nullptr);  // the web view's owner releases it, not the window
}

void TGtkWindow::SetCaption(const std::string& caption) { gtk_window_set_title(NativeWindow(), caption.c_str()); }

std::string TGtkWindow::Caption() const {
    const char* title = gtk_window_get_title(NativeWindow());
    return title ? title : "";
}

// Builds on a size still in flight, so that Width then Height both take effect.
void TGtkWindow::SetWidth(int width) {
    // At 640x480, SetWidth(800) and then SetHeight(600) give 800x600. Size() may still say 640x480
    // at the second call, which would lead to 640x600.
    TSize size = FRequestedSize.value_or(Size());
    size.Width = width;
    Resize(size);
}

void TGtkWindow::SetHeight(int height) {
    TSize size = FRequestedSize.value_or(Size());
    size.Height = height;
    Resize(size);
}

TSize TGtkWindow::Size() const {
    TSize size;
    gtk_window_get_size(NativeWindow(), &size.Width, &size.Height);
    return size;
}

void TGtkWindow::SetClientSize(TSize size) {
    // Converts a client size into a window size. If the menu bar asks for 25 pixels and there are
    // no buttons, 640x480 becomes 640x505.
    const int above = NaturalHeight(GTK_WIDGET(FTopArea)) + NaturalHeight(GTK_WIDGET(FTopButtons));
    Resize({size.Width, size.Height + above});
}

// A window the user cannot resize keeps its default size; GTK ignores a plain resize there.
void TGtkWindow::Resize(TSize size) {
    // GTK accepts only positive sizes, so 0 or a negative value becomes 1.
    size = {std::max(size.Width, 1), std::max(size.Height, 1)};
    FRequestedSize = size;
    gtk_window_set_default_size(NativeWindow(), size.Width, size.Height);
    gtk_window_resize(NativeWindow(), size.Width, size.Height);
}

// Normal undoes both other states; Maximized also brings a minimized window back, as maximizing
// alone would leave it iconified.
void TGtkWindow::SetWindowState(TWindowState state) {
    GtkWindow* window = NativeWindow();
    switch (state) {
        case TWindowState::Normal:
            gtk_window_deiconify(window);
            gtk_window_unmaximize(window);
            break;
        case TWindowState::Minimized:
            gtk_window_iconify(window);
            break;
        case TWindowState::Maximized:
            gtk_window_deiconify(window);
            gtk_window_maximize(window);
            break;
    }
}

void TGtkWindow::Show() { gtk_window_present(NativeWindow()); }

// Blocks the caller in a nested main loop, while events go on being handled. A second call during
// that time returns at once.
void TGtkWindow::ShowModal() {
    if (FModalLoop) return;
    // Taken before the loop runs, because the window may be destroyed inside it; after that only
    // locals may be used. The loop itself is held by a local for the same reason.
    const auto alive = FLifetime.Token();
    const TMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
    FModalLoop = loop.get();
    gtk_window_set_modal(NativeWindow(), TRUE);
    Show();
    RunNestedLoop(loop.get());  // until hidden, closed, destroyed or the application ends
    if (alive.expired()) return;
    FModalLoop = nullptr;
    gtk_window_set_modal(NativeWindow(), FALSE);
}

void TGtkWindow::Hide() {
    gtk_widget_hide(FWindow.get());
    QuitModalLoop();
}

bool TGtkWindow::Visible() const { return gtk_widget_get_visible(FWindow.get()); }

void TGtkWindow::Close() { CloseAsUser(); }

void TGtkWindow::CloseAsUser() {
    const auto alive = FLifetime.Token();
    // A copy: the handler may destroy this window, and OnClose with it.
    const auto onClose = OnClose;
    onClose();
    // Hiding also ends a modal run, so closing a modal window lets ShowModal return.
    if (!alive.expired()) Hide();
}

void TGtkWindow::QuitModalLoop() {
    if (FModalLoop) g_main_loop_quit(FModalLoop);
}

void TGtkWindow::ShowLoadingCover() {
    if (FLoadingCover) return;
    // An event box has a GdkWindow of its own, which carries the busy cursor and keeps clicks from
    // the page below.
    FLoadingCover = gtk_event_box_new();
    g_signal_connect(FLoadingCover, "draw", G_CALLBACK(PaintWhite), nullptr);
    g_signal_connect_after(FLoadingCover, "realize", G_CALLBACK(SetBusyCursor), nullptr);
    gtk_overlay_add_overlay(FOverlay, FLoadingCover);
    gtk_widget_show(FLoadingCover);
}

void TGtkWindow::RemoveLoadingCover() {
    if (!FLoadingCover) return;
    if (GdkWindow* window = gtk_widget_get_window(FLoadingCover)) gdk_window_set_cursor(window, nullptr);
    // The field is cleared before the widget is destroyed, so it never points to a dead cover.
    gtk_widget_destroy(std::exchange(FLoadingCover, nullptr));
}

// An empty list removes the menu bar together with its shortcuts; a later list with items builds
// both anew through MenuBar().
void TGtkWindow::SetMenuBar(const std::vector<TMenuItem>& items) {
    if (!items.empty()) {
        MenuBar().SetItems(items);
        return;
    }
    FMenuBar.reset();
    if (FMenuShortCuts) gtk_window_remove_accel_group(NativeWindow(), FMenuShortCuts.get());
    FMenuShortCuts.reset();
}

// Creates the menu bar on first use. The F10 setting belongs to the screen's shared GtkSettings,
// so it reaches the other windows of the process too.
TGtkMenuBar& TGtkWindow::MenuBar() {
    if (FMenuBar) return *FMenuBar;
    // F10 would open the menu bar instead of reaching the page. A key no
    // keyboard sends turns that off; an empty value would too, but GTK 3 then
    // loses a copy of it on every key press.
    g_object_set(gtk_widget_get_settings(FWindow.get()), "gtk-menu-bar-accel", "VoidSymbol", nullptr);
    FMenuShortCuts.reset(gtk_accel_group_new());
    gtk_window_add_accel_group(NativeWindow(), FMenuShortCuts.get());
    FMenuBar = std::make_unique<TGtkMenuBar>(FMenuShortCuts.get());
    gtk_box_pack_start(FTopArea, FMenuBar->Widget(), FALSE, FALSE, 0);
    gtk_widget_show(FMenuBar->Widget());
    return *FMenuBar;
}

std::unique_ptr<IPopupMenu> TGtkWindow::CreatePopupMenu() { return std::make_unique<TGtkPopupMenu>(NativeWindow()); }

void TGtkWindow::StartFileDrag(const std::string& path) {
    // The gtk:: is needed because the member of the same name hides the free function.
    gtk::StartFileDrag(gtk_bin_get_child(GTK_BIN(FOverlay)), path);
}

void TGtkWindow::AddTopButton(const std::string& text, std::function<void()> onClick) {
    GtkWidget* button = gtk_button_new_with_label(text.c_str());
    // The connection owns the action and frees it through FreeActionClosure when the button goes.
    g_signal_connect_data(button, "clicked", G_CALLBACK(RunTopButtonAction), ActionForGLib(std::move(onClick)),
                          FreeActionClosure, GConnectFlags{});
    gtk_box_pack_start(FTopButtons, button, FALSE, FALSE, 0);
    gtk_widget_show(button);
}

void TGtkWindow::SetContent(GtkWidget* content) {
    // This is the overlay's main child; the loading cover is an overlay child and stays in place.
    GtkWidget* current = gtk_bin_get_child(GTK_BIN(FOverlay));
    if (current == content) return;
    // Drops the overlay's reference, so the content lives on only if its owner holds one.
    if (current) gtk_container_remove(GTK_CONTAINER(FOverlay), current);
    if (!content) return;
    WatchPageDrags(content);
    if (GtkWidget* parent = gtk_widget_get_parent(content)) {
        // Keep it alive between the two containers.
        g_object_ref(content);
        gtk_container_remove(GTK_CONTAINER(parent), content);
        gtk_container_add(GTK_CONTAINER(FOverlay), content);
        g_object_unref(content);
    } else {
        gtk_container_add(GTK_CONTAINER(FOverlay), content);
    }
    gtk_widget_show(content);
}

gboolean TGtkWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
    CallGuarded("window close", [self] { static_cast<TGtkWindow*>(self)->CloseAsUser(); });
    return TRUE;  // the owner destroys the window, GTK must not
}

gboolean TGtkWindow::OnConfigureEvent(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* window = static_cast<TGtkWindow*>(self);
    // The window system has answered, so from here on GTK's own size counts, even if it differs
    // from the one asked for.
    window->FRequestedSize.reset();
    const TSize size = window->Size();
    // This event also comes when the window merely moves; OnResized is raised only for a new size.
    if (size != window->FReportedSize) {
        window->FReportedSize = size;
        CallGuarded("window resize", window->OnResized);
    }
    return FALSE;
}

void TGtkWindow::OnShow(GtkWidget*, gpointer self) {
    CallGuarded("window show", static_cast<TGtkWindow*>(self)->OnShown);
}

// Border settings made before this point found no GdkWindow to act on, so they are applied now.
void TGtkWindow::OnRealize(GtkWidget*, gpointer self) { static_cast<TGtkWindow*>(self)->ApplyWindowManagerHints(); }

}  // namespace corvane::platform::gtk
