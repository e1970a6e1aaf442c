/*
 * Publishes a menu tree over D-Bus and runs an entry's action when a click comes back. SetItems
 * rebuilds everything below a fixed root, and Append creates the library's items while recording
 * them in a parallel tree of entries. That tree follows the positions of the given list, so
 * SetChecked can walk a path through it and change one toggle in place. The recorded pointers hold
 * no reference, so they are valid only as long as the item stays attached to its parent.
 */
#include "platform/gtk/DbusMenu.h"

#include "platform/gtk/Callbacks.h"

namespace corvane::platform::gtk {

namespace {

void RunItemClick(DbusmenuMenuitem* item, guint, gpointer action) {
    // A tray may send events for entries it shows as unavailable.
    if (!dbusmenu_menuitem_property_get_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED) ||
        !dbusmenu_menuitem_property_get_bool(item, DBUSMENU_MENUITEM_PROP_VISIBLE)) {
        return;
    }
    CallGuarded("tray menu click", *static_cast<TAction*>(action));
}

DbusmenuMenuitem* NewMenuItem(const TMenuItem& item) {
    DbusmenuMenuitem* entry = dbusmenu_menuitem_new();
    if (item.Caption == "-") {
        dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
    } else {
        dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL, item.Caption.c_str());
    }
    // A checked entry without a mark still becomes a checkmark toggle; one that is neither marked
    // nor checked gets no toggle properties.
    if (item.Mark != TMenuMark::None || item.Checked) {
        dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                       item.Mark == TMenuMark::Radio ? DBUSMENU_MENUITEM_TOGGLE_RADIO
                                                                     : DBUSMENU_MENUITEM_TOGGLE_CHECK);
        dbusmenu_menuitem_property_set_int(entry, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                           item.Checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                        : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
    }
    // Set both even where they are the defaults, so that every layout shows them.
    dbusmenu_menuitem_property_set_bool(entry, DBUSMENU_MENUITEM_PROP_ENABLED, item.Enabled);
    dbusmenu_menuitem_property_set_bool(entry, DBUSMENU_MENUITEM_PROP_VISIBLE, item.Visible);
    if (!item.Hint.empty()) dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_ACCESSIBLE_DESC, item.Hint.c_str());
    return entry;
}

}  // namespace

TDbusMenu::TDbusMenu(const std::string& objectPath)
    : FServer(dbusmenu_server_new(objectPath.c_str())), FRoot(dbusmenu_menuitem_new()) {
    dbusmenu_server_set_root(FServer, FRoot);
}

TDbusMenu::~TDbusMenu() {
    // Entries still on their way to a click find their action gone with them.
    g_object_unref(FServer);
    g_object_unref(FRoot);
}

void TDbusMenu::SetItems(const std::vector<TMenuItem>& items) {
    // Cleared first, since the deletions below would leave its item pointers dangling.
    FEntries.clear();
    // Removing a child drops its reference and with it its submenu.
    GList* children = g_list_copy(dbusmenu_menuitem_get_children(FRoot));
    // Walks the copy, because each deletion changes the root's own child list.
    for (GList* child = children; child; child = child->next)
        dbusmenu_menuitem_child_delete(FRoot, DBUSMENU_MENUITEM(child->data));
    g_list_free(children);
    FEntries = Append(FRoot, items);
}

void TDbusMenu::SetChecked(TMenuPath path, bool checked) {
    const std::vector<TEntry>* level = &FEntries;
    const TEntry* entry = nullptr;
    // For path {1, 0} the first round picks entry 1 of the top level and the second entry 0 of its
    // submenu. A position past the end stops with nothing changed, and an empty path leaves
    // `entry` null.
    for (const std::size_t position : path) {
        if (!level || position >= level->size()) return;
        entry = &(*level)[position];
        level = &entry->Items;
    }
    if (!entry || !entry->Item) return;
    dbusmenu_menuitem_property_set_int(entry->Item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                       checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                               : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
}

std::vector<TDbusMenu::TEntry> TDbusMenu::Append(DbusmenuMenuitem* parent, const std::vector<TMenuItem>& items) {
    // One slot per given item, left-out ones included: with an empty entry between "Open" and
    // "Quit", "Quit" is still at position 2 and the slot at 1 keeps a null Item.
    std::vector<TEntry> entries(items.size());
    for (std::size_t position = 0; position < items.size(); ++position) {
        const TMenuItem& item = items[position];
        if (item.Caption.empty() && item.Items.empty()) continue;
        DbusmenuMenuitem* entry = NewMenuItem(item);
        entries[position].Item = entry;
        if (!item.Items.empty()) {
            dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                           DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
            entries[position].Items = Append(entry, item.Items);
        } else if (item.Caption != "-") {
            // The connection owns the heap copy of OnClick and frees it when the item is
            // finalized, so the action lives as long as its entry.
            g_signal_connect_data(entry, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(RunItemClick),
                                  ActionForGLib(item.OnClick), FreeActionClosure, GConnectFlags{});
        }
        // The parent takes its own reference.
        dbusmenu_menuitem_child_append(parent, entry);
        g_object_unref(entry);
    }
    return entries;
}

}  // namespace corvane::platform::gtk
