#pragma once

#include "json/Value.h"
#include "platform/Lifetime.h"
#include "platform/Menu.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::services {

// One item of a menu as the page defined it. The native entry only draws it:
// every state change is decided by the menu's owner.
struct TPageMenuItem {
    std::int64_t Index = 0;  // position in the "Items" array it came from
    std::string Caption;     // "-" for a separator
    std::string Hint;
    bool AutoCheck = false;
    bool Checked = false;
    bool Enabled = true;
    bool RadioItem = false;
    bool Visible = true;
    std::uint8_t GroupIndex = 0;
    std::int32_t ImageIndex = -1;  // no image list is attached, so never shown
    std::vector<TPageMenuItem> Items;
};

// Reads the element at `position` of an "Items" array; nothing leaves it out.
using TMenuItemReader = std::function<std::optional<TPageMenuItem>(const json::Value& object, std::int64_t position)>;

// The items of `owner`'s "Items" array. An element that is not an object is
// left out rather than abandoning the rest of the menu; the others keep their
// positions as their indexes.
std::vector<TPageMenuItem> ReadMenuItems(const json::Value& owner, const TMenuItemReader& read);

// A page's menu and the native menu that draws it.
class TPageMenu {
public:
    using TPath = std::vector<std::size_t>;  // positions in the item vectors, outermost first

    struct TChosen {
        std::vector<TPageMenuItem>& Siblings;
        TPageMenuItem& Item;
        std::string IndexPath;  // the indexes of the item and its ancestors, outermost first: "1-3"
    };

    // Draws `items` on `native` in place of what it showed; choosing an entry
    // runs `onChoose` with its path, unless this menu is gone by then.
    void Replace(platform::IMenu& native, std::vector<TPageMenuItem> items, std::function<void(const TPath&)> onChoose);
    // Takes every entry off the native menu.
    void Clear();

    TChosen At(const TPath& path);
    // Sets the item's check and redraws its mark.
    void SetChecked(const TPath& path, bool checked);

private:
    std::vector<platform::TMenuItem> NativeItems(const std::vector<TPageMenuItem>& items, TPath& path);

    platform::IMenu* FNative = nullptr;
    std::vector<TPageMenuItem> FItems;
    std::function<void(const TPath&)> FOnChoose;
    platform::TLifetime FLifetime;
};

}  // namespace corvane::services
