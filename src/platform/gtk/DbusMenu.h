#pragma once

#include "platform/Menu.h"

#include <libdbusmenu-glib/dbusmenu-glib.h>

#include <string>
#include <vector>

namespace corvane::platform::gtk {

// A menu exported on the session bus with libdbusmenu at one object path, for
// a tray to draw: a caption of "-" is a separator, nested entries a submenu,
// a mark a "checkmark" or "radio" toggle whose state SetChecked changes; an
// entry with neither caption nor entries is left out. A "clicked" event runs
// OnClick of an entry that is visible, enabled and opens no submenu.
// Labels go out as given: a "_" is no mnemonic mark here.
class TDbusMenu final : public IMenu {
public:
    explicit TDbusMenu(const std::string& objectPath);
    ~TDbusMenu() override;
    TDbusMenu(const TDbusMenu&) = delete;
    TDbusMenu& operator=(const TDbusMenu&) = delete;

    void SetItems(const std::vector<TMenuItem>& items) override;
    void SetChecked(TMenuPath path, bool checked) override;

private:
    struct TEntry {
        DbusmenuMenuitem* Item = nullptr;  // owned by its parent; null where left out
        std::vector<TEntry> Items;
    };
    static std::vector<TEntry> Append(DbusmenuMenuitem* parent, const std::vector<TMenuItem>& items);

    DbusmenuServer* FServer;
    DbusmenuMenuitem* FRoot;
    std::vector<TEntry> FEntries;
};

}  // namespace corvane::platform::gtk
