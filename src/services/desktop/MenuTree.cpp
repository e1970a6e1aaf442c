/*
 * Keeps a page's menu as a tree of items and mirrors it on a native menu. ReadMenuItems builds the
 * tree from JSON, Replace stores it and draws it, and each native entry then reports a choice by
 * its path of vector positions. The owner's callback hands that path to At to find the item and to
 * SetChecked to change it. Replace has to come before SetChecked, which uses the native menu
 * without a null test.
 */
#include "services/desktop/MenuTree.h"

#include "json/PayloadGetters.h"

#include <utility>

namespace corvane::services {

// Nested menus come from recursion through `read`, which may call this again for an item's own
// "Items". Skipped elements make vector position and Index differ: for [object, 5, object] the
// second item sits at position 1 but has Index 2.
std::vector<TPageMenuItem> ReadMenuItems(const json::Value& owner, const TMenuItemReader& read) {
    std::vector<TPageMenuItem> items;
    const json::Value* array = nullptr;
    if (!json::GetArray(&owner, "Items", array)) return items;
    const auto& elements = array->items();
    for (std::size_t position = 0; position < elements.size(); ++position) {
        if (!elements[position].isObject()) continue;
        if (auto item = read(elements[position], static_cast<std::int64_t>(position))) items.push_back(std::move(*item));
    }
    return items;
}

void TPageMenu::Replace(platform::IMenu& native, std::vector<TPageMenuItem> items,
                        std::function<void(const TPath&)> onChoose) {
    FNative = &native;
    // Stored before drawing, because the native entries are built from FItems.
    FItems = std::move(items);
    FOnChoose = std::move(onChoose);
    TPath path;
    FNative->SetItems(NativeItems(FItems, path));
}

void TPageMenu::Clear() {
    if (FNative) FNative->SetItems({});
    FItems.clear();
}

// Walks all but the last step of the path to reach the sibling list, then picks the item there.
// The path must not be empty; a position out of range throws std::out_of_range. The returned
// references point into FItems and last only until Replace or Clear.
TPageMenu::TChosen TPageMenu::At(const TPath& path) {
    std::vector<TPageMenuItem>* siblings = &FItems;
    std::string indexPath;
    for (std::size_t level = 0; level + 1 < path.size(); ++level) {
        TPageMenuItem& ancestor = siblings->at(path[level]);
        indexPath += std::to_string(ancestor.Index) + "-";
        siblings = &ancestor.Items;
    }
    TPageMenuItem& item = siblings->at(path.back());
    indexPath += std::to_string(item.Index);
    return {*siblings, item, std::move(indexPath)};
}

void TPageMenu::SetChecked(const TPath& path, bool checked) {
    At(path).Item.Checked = checked;
    FNative->SetChecked(path, checked);
}

std::vector<platform::TMenuItem> TPageMenu::NativeItems(const std::vector<TPageMenuItem>& items, TPath& path) {
    std::vector<platform::TMenuItem> entries;
    entries.reserve(items.size());
    for (std::size_t position = 0; position < items.size(); ++position) {
        const TPageMenuItem& item = items[position];
        path.push_back(position);
        platform::TMenuItem& entry = entries.emplace_back();
        entry.Caption = item.Caption;
        entry.Hint = item.Hint;
        entry.Enabled = item.Enabled;
        entry.Visible = item.Visible;
        entry.Checked = item.Checked;
        // RadioItem wins over the other flags. An unchecked AutoCheck item still gets the Check
        // kind, as a later click can turn it on.
        entry.Mark = item.RadioItem                     ? platform::TMenuMark::Radio
                     : item.AutoCheck || item.Checked ? platform::TMenuMark::Check
                                                         : platform::TMenuMark::None;
        // The path is captured by value because the shared `path` goes on changing during the
        // walk. The token is tested before `this` is used, since a native entry can outlive the
        // menu.
        entry.OnClick = [alive = FLifetime.Token(), this, path] {
            if (alive.expired()) return;
            // A copy: the choice may replace the menu, and this with it.
            const auto onChoose = FOnChoose;
            onChoose(path);
        };
        entry.Items = NativeItems(item.Items, path);
        path.pop_back();
    }
    return entries;
}

}  // namespace corvane::services
