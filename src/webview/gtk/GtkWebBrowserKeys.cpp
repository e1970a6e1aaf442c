// Keyboard handling of TZylWynGtkWebBrowser. A GTK window activates its
// accelerators before the focused widget sees a key, so a menu shortcut on
// Ctrl+A would take it from the page; the editing keys are therefore taken on
// the toplevel first while the view has the keyboard.
#include "webview/gtk/GtkWebBrowser.h"

#include "platform/gtk/Callbacks.h"

#include <gdk/gdkkeysyms.h>

namespace corvane::webview {

namespace {

// Every modifier except Num Lock (Mod2), whose state says nothing about the key.
constexpr guint ConsideredModifiers = GDK_SHIFT_MASK | GDK_LOCK_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK |
                                      GDK_MOD3_MASK | GDK_MOD4_MASK | GDK_MOD5_MASK | GDK_SUPER_MASK |
                                      GDK_HYPER_MASK | GDK_META_MASK;

// The editing command of Ctrl with A, C, X, V or Z and no other modifier.
const char* EditingCommandOf(const GdkEventKey& key) {
    if ((key.state & ConsideredModifiers) != GDK_CONTROL_MASK) return nullptr;
    switch (gdk_keyval_to_lower(key.keyval)) {
        case GDK_KEY_a: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
        case GDK_KEY_c: return WEBKIT_EDITING_COMMAND_COPY;
        case GDK_KEY_x: return WEBKIT_EDITING_COMMAND_CUT;
        case GDK_KEY_v: return WEBKIT_EDITING_COMMAND_PASTE;
        case GDK_KEY_z: return WEBKIT_EDITING_COMMAND_UNDO;
        default: return nullptr;
    }
}

}  // namespace

struct TZylWynGtkWebBrowser::TKeys {
    static gboolean ToplevelKeyPress(GtkWidget*, GdkEventKey* key, gpointer self) {
        auto* browser = static_cast<TZylWynGtkWebBrowser*>(self);
        GtkWidget* view = GTK_WIDGET(browser->FWebBrowser.get());
        const char* command = EditingCommandOf(*key);
        if (!command || !gtk_widget_is_focus(view)) return FALSE;
        webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), command);
        return TRUE;
    }

    static void HierarchyChanged(GtkWidget*, GtkWidget*, gpointer self) {
        platform::gtk::CallGuarded("web view toplevel change",
                                   [self] { static_cast<TZylWynGtkWebBrowser*>(self)->FollowToplevel(); });
    }
};

void TZylWynGtkWebBrowser::ConnectKeys() {
    g_signal_connect(FWebBrowser.get(), "hierarchy-changed", G_CALLBACK(TKeys::HierarchyChanged), this);
}

void TZylWynGtkWebBrowser::FollowToplevel() {
    ForgetToplevel();
    if (!FWebBrowser) return;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(FWebBrowser.get()));
    if (!GTK_IS_WINDOW(toplevel)) return;
    FToplevel = toplevel;
    g_object_add_weak_pointer(G_OBJECT(FToplevel), reinterpret_cast<gpointer*>(&FToplevel));
    g_signal_connect(FToplevel, "key-press-event", G_CALLBACK(TKeys::ToplevelKeyPress), this);
}

void TZylWynGtkWebBrowser::ForgetToplevel() {
    if (!FToplevel) return;
    g_signal_handlers_disconnect_by_data(FToplevel, this);
    g_object_remove_weak_pointer(G_OBJECT(FToplevel), reinterpret_cast<gpointer*>(&FToplevel));
    FToplevel = nullptr;
}

void TZylWynGtkWebBrowser::SetEnabled(bool value) {
    if (FWebBrowser) gtk_widget_set_sensitive(GTK_WIDGET(FWebBrowser.get()), value);
}

}  // namespace corvane::webview
