/*
 * Builds GTK menus from TMenuItem trees and runs an entry's action when it is chosen. SetItems
 * throws the old widgets away and lets Append create new ones level by level, recording each
 * widget at its item's position, so that SetChecked can find it again by path. RunItemClick is
 * connected to the entries without sub-entries and is blocked whenever code, not the user, changes
 * a mark. The menu bar and the popup menu both wrap the same TMenuEntries; the popup adds only its
 * placement on the screen.
 */
#include "platform/gtk/Menus.h"

#include "platform/gtk/Callbacks.h"
#include "platform/gtk/ShortCut.h"

namespace corvane::platform::gtk {

namespace {

// `action` is the data Append connected with the handler and FreeActionClosure releases. For an
// unchecked check item GTK has set the mark by now; the lines below clear it again, and the action
// then sees the item as it was before the click.
void RunItemClick(GtkMenuItem* item, gpointer action) {
    // GTK has already flipped a check item; the owner alone decides its mark.
    if (GTK_IS_CHECK_MENU_ITEM(item)) {
        auto* check = GTK_CHECK_MENU_ITEM(item);
        // Setting the mark emits "activate" again; unblocked, this handler would call itself
        // without end.
        g_signal_handlers_block_by_func(item, reinterpret_cast<gpointer>(RunItemClick), action);
        gtk_check_menu_item_set_active(check, !gtk_check_menu_item_get_active(check));
        g_signal_handlers_unblock_by_func(item, reinterpret_cast<gpointer>(RunItemClick), action);
    }
    CallGuarded("menu click", *static_cast<TAction*>(action));
}

GtkWidget* NewMenuItem(const TMenuItem& item) {
    if (item.Caption == "-") return gtk_separator_menu_item_new();
    // An entry that starts without a mark and unchecked becomes a plain item, and SetChecked has
    // no effect on it later.
    if (item.Mark == TMenuMark::None && !item.Checked) return gtk_menu_item_new_with_label(item.Caption.c_str());
    GtkWidget* check = gtk_check_menu_item_new_with_label(item.Caption.c_str());
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(check), item.Checked);  // before any click handler
    if (item.Mark == TMenuMark::Radio) {
        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(check), TRUE);
        // A GtkRadioMenuItem would keep one of its group checked by itself.
        atk_object_set_role(gtk_widget_get_accessible(check), ATK_ROLE_RADIO_MENU_ITEM);
    }
    return check;
}

}  // namespace

TMenuEntries::TMenuEntries(GtkMenuShell* shell, GtkAccelGroup* accelerators)
    : FShell(RefSink(GTK_WIDGET(shell))), FAccelerators(accelerators) {}

TMenuEntries::~TMenuEntries() = default;

void TMenuEntries::SetItems(const std::vector<TMenuItem>& items) {
    // Cleared before the widgets are destroyed, so that no entry points to a dead one.
    FEntries.clear();
    // Destroying an entry also drops its submenu and its shortcuts.
    gtk_container_foreach(
        GTK_CONTAINER(FShell.get()), [](GtkWidget* child, gpointer) { gtk_widget_destroy(child); }, nullptr);
    FEntries = Append(Shell(), items, FAccelerators);
}

void TMenuEntries::SetChecked(TMenuPath path, bool checked) {
    const TEntry* entry = EntryAtPath(FEntries, path);
    // The type check also fails for a null widget, so a path to a left-out entry changes nothing.
    if (!entry || !GTK_IS_CHECK_MENU_ITEM(entry->Widget)) return;
    // Blocked: setting the mark runs the item's activation, which is no choice.
    g_signal_handlers_block_matched(entry->Widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                    reinterpret_cast<gpointer>(RunItemClick), nullptr);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry->Widget), checked);
    g_signal_handlers_unblock_matched(entry->Widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                      reinterpret_cast<gpointer>(RunItemClick), nullptr);
}

std::vector<TMenuEntries::TEntry> TMenuEntries::Append(GtkMenuShell* shell, const std::vector<TMenuItem>& items,
                                                       GtkAccelGroup* accelerators) {
    // One slot for each item, so that positions match the given list: if the second of three items
    // is left out, the third is still found at index 2.
    std::vector<TEntry> entries(items.size());
    for (std::size_t position = 0; position < items.size(); ++position) {
        const TMenuItem& item = items[position];
        if (item.Caption.empty() && item.Items.empty()) continue;  // the application menu's place on other systems
        GtkWidget* widget = NewMenuItem(item);
        entries[position].Widget = widget;
        gtk_widget_set_sensitive(widget, item.Enabled);
        // New widgets start hidden, so this also shows the visible ones.
        gtk_widget_set_visible(widget, item.Visible);
        if (!item.Hint.empty()) gtk_widget_set_tooltip_text(widget, item.Hint.c_str());
        if (!item.Items.empty()) {
            GtkWidget* submenu = gtk_menu_new();
            // The same accelerator group goes down to all levels, so shortcuts of nested entries
            // work while their submenu is closed.
            entries[position].Items = Append(GTK_MENU_SHELL(submenu), item.Items, accelerators);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
        } else if (item.Caption != "-") {
            g_signal_connect_data(widget, "activate", G_CALLBACK(RunItemClick), ActionForGLib(item.OnClick),
                                  FreeActionClosure, GConnectFlags{});
            // Shortcut text that ParseShortCut can't read leaves the entry without a shortcut, but
            // it can still be clicked.
            const auto accelerator = accelerators ? ParseShortCut(item.ShortCut) : std::nullopt;
            if (accelerator) {
                gtk_widget_add_accelerator(widget, "activate", accelerators, accelerator->Key,
                                           accelerator->Modifiers, GTK_ACCEL_VISIBLE);
            }
        }
        gtk_menu_shell_append(shell, widget);
    }
    return entries;
}

TGtkMenuBar::TGtkMenuBar(GtkAccelGroup* accelerators)
    : FEntries(GTK_MENU_SHELL(gtk_menu_bar_new()), accelerators) {}

// Without an accelerator group the shortcuts of its entries are not registered.
TGtkPopupMenu::TGtkPopupMenu(GtkWindow* window) : FEntries(GTK_MENU_SHELL(gtk_menu_new()), nullptr) {
    gtk_menu_attach_to_widget(Menu(), GTK_WIDGET(window), nullptr);
}

void TGtkPopupMenu::Popup(int x, int y) {
    // The point is in root coordinates; GTK places a menu next to a rectangle
    // of a window, so the rectangle is the point itself, relative to the
    // attached window when it is on screen.
    GtkWidget* attached = gtk_menu_get_attach_widget(Menu());
    GdkWindow* relativeTo = attached ? gtk_widget_get_window(attached) : nullptr;
    int originX = 0, originY = 0;
    if (relativeTo) {
        gdk_window_get_origin(relativeTo, &originX, &originY);
    } else {
        relativeTo = gdk_screen_get_root_window(gdk_screen_get_default());
    }
    // With the window's origin at (420, 250), the root point (500, 300) becomes (80, 50). Relative
    // to the root window the origin stays (0, 0) and the point is unchanged.
    const GdkRectangle point{x - originX, y - originY, 1, 1};
    gtk_menu_popup_at_rect(Menu(), relativeTo, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
}

}  // namespace corvane::platform::gtk
