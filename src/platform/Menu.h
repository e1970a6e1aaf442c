#pragma once

#include "base/Event.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace corvane::platform {

// How an entry's check mark is drawn. An entry with a mark keeps room for it
// even while unchecked, so that its owner can check it later.
enum class TMenuMark { None, Check, Radio };

// One menu entry; an entry with sub-items opens a menu. The menu bar and popup
// menus are built from trees of these.
struct TMenuItem {
    std::string Caption;
    // Key text such as "F5", "Ctrl+M", "Ctrl+Shift+S"; empty for none.
    std::string ShortCut;
    // Help text, shown as the entry's tooltip; empty for none.
    std::string Hint;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    TMenuMark Mark = TMenuMark::None;
    base::TEvent<> OnClick;
    std::vector<TMenuItem> Items;
};

// The position of an entry: its index in Items at each level, outermost first.
using TMenuPath = std::span<const std::size_t>;

// The entry an index path leads to through nested `Items`, or null when the
// path is empty or leaves the tree.
template <typename TEntry>
const TEntry* EntryAtPath(const std::vector<TEntry>& top, TMenuPath path) {
    const std::vector<TEntry>* level = &top;
    const TEntry* entry = nullptr;
    for (const std::size_t position : path) {
        if (position >= level->size()) return nullptr;
        entry = &(*level)[position];
        level = &entry->Items;
    }
    return entry;
}

// A native menu whose entries its owner replaces as a whole. Choosing an
// entry never changes its check mark by itself: only SetChecked does.
class IMenu {
public:
    virtual ~IMenu() = default;

    // Replaces every entry; an empty list leaves the menu empty.
    virtual void SetItems(const std::vector<TMenuItem>& items) = 0;
    // Redraws the check mark of the entry at `path` of the last SetItems.
    virtual void SetChecked(TMenuPath path, bool checked) = 0;
};

// A context menu of a window.
class IPopupMenu : public IMenu {
public:
    // Opens the menu with its top-left corner at (x, y) in screen coordinates
    // and returns at once; the user's choice runs the entry's OnClick later.
    virtual void Popup(int x, int y) = 0;
};

}  // namespace corvane::platform
