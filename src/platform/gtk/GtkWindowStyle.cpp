// Placement, border style and title-bar buttons of TGtkWindow.
#include "platform/gtk/GtkWindow.h"

namespace corvane::platform::gtk {

namespace {

struct TBorderTraits {
    bool Decorated;
    bool Resizable;
    GdkWindowTypeHint TypeHint;
};

TBorderTraits TraitsOf(TBorderStyle style) {
    switch (style) {
        case TBorderStyle::None: return {false, false, GDK_WINDOW_TYPE_HINT_NORMAL};
        case TBorderStyle::Single: return {true, false, GDK_WINDOW_TYPE_HINT_NORMAL};
        case TBorderStyle::Sizeable: return {true, true, GDK_WINDOW_TYPE_HINT_NORMAL};
        case TBorderStyle::ToolWindow: return {true, false, GDK_WINDOW_TYPE_HINT_UTILITY};
        case TBorderStyle::SizeToolWin: return {true, true, GDK_WINDOW_TYPE_HINT_UTILITY};
    }
    return {true, true, GDK_WINDOW_TYPE_HINT_NORMAL};
}

GdkRectangle WorkAreaOf(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

}  // namespace

// The window manager places new windows and never sizes them on X11, so the
// default rules leave both to it and keep the size set before (settings apply
// Width and Height before Position; a fallback size would undo them).
void TGtkWindow::SetPosition(TPosition rule, const IWindow* reference) {
    switch (rule) {
        case TPosition::Designed:
        case TPosition::Default:
        case TPosition::DefaultPosOnly:
        case TPosition::DefaultSizeOnly:
            gtk_window_set_position(NativeWindow(), GTK_WIN_POS_NONE);
            break;
        case TPosition::ScreenCenter:
        case TPosition::DesktopCenter:
            CentreOnMonitor();
            break;
        case TPosition::MainFormCenter:
        case TPosition::OwnerFormCenter:
            if (const auto* over = dynamic_cast<const TGtkWindow*>(reference)) {
                CentreOver(over->NativeWindow());
            } else {
                CentreOnMonitor();
            }
            break;
    }
}

// A window not yet on screen is centred by GTK when it maps, with its final size.
void TGtkWindow::CentreOnMonitor() {
    GtkWindow* window = NativeWindow();
    if (!gtk_widget_get_mapped(GTK_WIDGET(window))) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
        return;
    }
    gtk_window_set_position(window, GTK_WIN_POS_NONE);
    const GdkRectangle area = WorkAreaOf(window);
    const TSize size = FRequestedSize.value_or(Size());
    gtk_window_move(window, area.x + (area.width - size.Width) / 2, area.y + (area.height - size.Height) / 2);
}

void TGtkWindow::CentreOver(GtkWindow* reference) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    gtk_window_get_position(reference, &x, &y);
    gtk_window_get_size(reference, &width, &height);
    const TSize size = FRequestedSize.value_or(Size());
    gtk_window_set_position(NativeWindow(), GTK_WIN_POS_NONE);
    gtk_window_move(NativeWindow(), x + (width - size.Width) / 2, y + (height - size.Height) / 2);
}

void TGtkWindow::SetBorderStyle(TBorderStyle style) {
    const TBorderTraits traits = TraitsOf(style);
    gtk_window_set_decorated(NativeWindow(), traits.Decorated);
    gtk_window_set_resizable(NativeWindow(), traits.Resizable);
    gtk_window_set_type_hint(NativeWindow(), traits.TypeHint);
    ApplyWindowManagerHints();
}

// X11 offers no per-button control beyond the close button (deletable) and
// the Motif hints below, which window managers honour to varying degrees.
void TGtkWindow::SetBorderIcons(unsigned icons) {
    FBorderIcons = icons;
    gtk_window_set_deletable(NativeWindow(), (icons & biSystemMenu) != 0);
    ApplyWindowManagerHints();
}

void TGtkWindow::ApplyWindowManagerHints() const {
    GdkWindow* native = gtk_widget_get_window(FWindow.get());
    if (!native) return;  // OnRealize applies them
    const bool resizable = gtk_window_get_resizable(NativeWindow());
    const bool systemMenu = (FBorderIcons & biSystemMenu) != 0;
    const bool minimize = (FBorderIcons & biMinimize) != 0;
    const bool maximize = (FBorderIcons & biMaximize) != 0;

    unsigned functions = GDK_FUNC_MOVE;
    if (resizable) functions |= GDK_FUNC_RESIZE;
    if (systemMenu) functions |= GDK_FUNC_CLOSE;
    if (minimize) functions |= GDK_FUNC_MINIMIZE;
    if (maximize) functions |= GDK_FUNC_MAXIMIZE;
    gdk_window_set_functions(native, static_cast<GdkWMFunction>(functions));

    if (!gtk_window_get_decorated(NativeWindow())) return;  // GTK keeps an undecorated window bare
    unsigned decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
    if (resizable) decorations |= GDK_DECOR_RESIZEH;
    if (systemMenu) decorations |= GDK_DECOR_MENU;
    if (minimize) decorations |= GDK_DECOR_MINIMIZE;
    if (maximize) decorations |= GDK_DECOR_MAXIMIZE;
    gdk_window_set_decorations(native, static_cast<GdkWMDecoration>(decorations));
}

void TGtkWindow::SetStayOnTop(bool stayOnTop) { gtk_window_set_keep_above(NativeWindow(), stayOnTop); }

}  // namespace corvane::platform::gtk
