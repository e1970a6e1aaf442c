#pragma once

#include "platform/Menu.h"
#include "platform/gtk/Handles.h"

#include <gtk/gtk.h>

#include <vector>

namespace corvane::platform::gtk {

// The entries of a menu bar or menu, built from TMenuItem trees: nested
// entries become submenus, a caption of "-" a separator, an entry with a mark
// (or checked) a check item, drawn as a radio item for TMenuMark::Radio; an
// entry with neither caption nor entries is left out. Shortcuts of entries
// without sub-entries go into the accelerator group, if there is one, and
// OnClick runs when the entry is chosen: by mouse, by its shortcut or through
// its accessible action. Choosing never changes a mark; SetChecked does.
class TMenuEntries {
public:
    // Takes a reference to `shell`; `accelerators` (may be null) must outlive this.
    TMenuEntries(GtkMenuShell* shell, GtkAccelGroup* accelerators);
    ~TMenuEntries();
    TMenuEntries(const TMenuEntries&) = delete;
    TMenuEntries& operator=(const TMenuEntries&) = delete;

    void SetItems(const std::vector<TMenuItem>& items);
    void SetChecked(TMenuPath path, bool checked);
    GtkMenuShell* Shell() const { return GTK_MENU_SHELL(FShell.get()); }

private:
    // The widget of each entry of the last SetItems, null where one was left out.
    struct TEntry {
        GtkWidget* Widget = nullptr;
        std::vector<TEntry> Items;
    };
    static std::vector<TEntry> Append(GtkMenuShell* shell, const std::vector<TMenuItem>& items,
                                      GtkAccelGroup* accelerators);

    TWidgetPtr<GtkWidget> FShell;
    GtkAccelGroup* FAccelerators;
    std::vector<TEntry> FEntries;
};

// A window's menu bar.
class TGtkMenuBar final : public IMenu {
public:
    explicit TGtkMenuBar(GtkAccelGroup* accelerators);

    void SetItems(const std::vector<TMenuItem>& items) override { FEntries.SetItems(items); }
    void SetChecked(TMenuPath path, bool checked) override { FEntries.SetChecked(path, checked); }
    GtkWidget* Widget() const { return GTK_WIDGET(FEntries.Shell()); }

private:
    TMenuEntries FEntries;
};

// A context menu attached to a window.
class TGtkPopupMenu final : public IPopupMenu {
public:
    explicit TGtkPopupMenu(GtkWindow* window);

    void SetItems(const std::vector<TMenuItem>& items) override { FEntries.SetItems(items); }
    void SetChecked(TMenuPath path, bool checked) override { FEntries.SetChecked(path, checked); }
    void Popup(int x, int y) override;
    GtkMenu* Menu() const { return GTK_MENU(FEntries.Shell()); }

private:
    TMenuEntries FEntries;
};

}  // namespace corvane::platform::gtk
