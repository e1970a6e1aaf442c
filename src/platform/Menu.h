#pragma once

#include "base/Event.h"

#include <string>
#include <vector>

namespace corvane::platform {

// One menu entry; an entry with sub-items opens a menu. The menu bar and popup
// menus are built from trees of these.
struct TMenuItem {
    std::string Caption;
    // Key text such as "F5", "Ctrl+M", "Ctrl+Shift+S"; empty for none.
    std::string ShortCut;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    base::TEvent<> OnClick;
    std::vector<TMenuItem> Items;
};

}  // namespace corvane::platform
