#include "platform/gtk/Menus.h"

#include "platform/gtk/Callbacks.h"
#include "platform/gtk/ShortCut.h"

namespace corvane::platform::gtk {

namespace {

void RunItemClick(GtkMenuItem* item, gpointer action) {
    // GTK flips a check item on activation; the mark stays as the owner set it.
    if (GTK_IS_CHECK_MENU_ITEM(item)) {
        g_signal_handlers_block_by_func(item, reinterpret_cast<gpointer>(RunItemClick), action);
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
        g_signal_handlers_unblock_by_func(item, reinterpret_cast<gpointer>(RunItemClick), action);
    }
    CallGuarded("menu click", *static_cast<TAction*>(action));
}

GtkWidget* NewMenuItem(const TMenuItem& item) {
    if (item.Caption == "-") return gtk_separator_menu_item_new();
    if (!item.Checked) return gtk_menu_item_new_with_label(item.Caption.c_str());
    GtkWidget* check = gtk_check_menu_item_new_with_label(item.Caption.c_str());
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(check), TRUE);  // before any click handler
    return check;
}

}  // namespace

void AppendMenuItems(GtkMenuShell* shell, const std::vector<TMenuItem>& items, GtkAccelGroup* accelerators) {
    for (const TMenuItem& item : items) {
        if (item.Caption.empty() && item.Items.empty()) continue;  // the application menu's place on other systems
        GtkWidget* widget = NewMenuItem(item);
        gtk_widget_set_sensitive(widget, item.Enabled);
        gtk_widget_set_visible(widget, item.Visible);
        if (!item.Items.empty()) {
            GtkWidget* submenu = gtk_menu_new();
            AppendMenuItems(GTK_MENU_SHELL(submenu), item.Items, accelerators);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
        } else if (item.Caption != "-") {
            g_signal_connect_data(widget, "activate", G_CALLBACK(RunItemClick), ActionForGLib(item.OnClick),
                                  FreeActionClosure, GConnectFlags{});
            if (const auto accelerator = ParseShortCut(item.ShortCut)) {
                gtk_widget_add_accelerator(widget, "activate", accelerators, accelerator->Key,
                                           accelerator->Modifiers, GTK_ACCEL_VISIBLE);
            }
        }
        gtk_menu_shell_append(shell, widget);
    }
}

}  // namespace corvane::platform::gtk
