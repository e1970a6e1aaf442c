#pragma once

#include "platform/Menu.h"

#include <gtk/gtk.h>

#include <vector>

namespace corvane::platform::gtk {

// Appends `items` to a menu bar or menu: nested entries become submenus, a
// caption of "-" a separator, a checked entry a check item; an entry with
// neither caption nor entries is left out. Shortcuts of entries without
// sub-entries go into `accelerators`, and OnClick runs when the entry is
// chosen, by mouse or by its shortcut.
void AppendMenuItems(GtkMenuShell* shell, const std::vector<TMenuItem>& items, GtkAccelGroup* accelerators);

}  // namespace corvane::platform::gtk
