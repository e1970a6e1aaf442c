/*
 * Keeps a menu's entries as a plain tree and finds one by walking a path of positions. Checking,
 * reading and choosing share that one lookup, so a bad path throws from each of them. The explicit
 * instantiations near the end supply the members that the header declares extern template.
 */
#include "fakes/FakeMenu.h"

#include <stdexcept>

namespace corvane::fakes {

namespace {

// Items deduces as const or not, so At gets a read-only entry and SetChecked a writable one. Path
// {1, 0} means top-level entry 1, then entry 0 of its Items; a position past a level's end throws
// std::out_of_range.
template <typename Items, typename Path>
auto& Find(Items& items, const Path& path) {
    if (path.size() == 0) throw std::invalid_argument("a menu path needs at least one position");
    auto* level = &items;
    for (auto position = path.begin();; ++position) {
        auto& entry = level->at(*position);
        if (position + 1 == path.end()) return entry;
        level = &entry.Items;
    }
}

}  // namespace

template <typename Interface>
void FakeMenuOf<Interface>::SetItems(const std::vector<platform::TMenuItem>& items) {
    Items = items;
    ++ItemsSet;
}

template <typename Interface>
void FakeMenuOf<Interface>::SetChecked(platform::TMenuPath path, bool checked) {
    Find(Items, path).Checked = checked;
}

template <typename Interface>
const platform::TMenuItem& FakeMenuOf<Interface>::At(const std::vector<std::size_t>& path) const {
    return Find(Items, path);
}

template <typename Interface>
bool FakeMenuOf<Interface>::Choose(const std::vector<std::size_t>& path) {
    const platform::TMenuItem& entry = Find(Items, path);
    if (!entry.Visible || !entry.Enabled || entry.Caption == "-" || !entry.Items.empty()) return false;
    // A copy: the click may replace the menu's entries.
    const base::TEvent<> onClick = entry.OnClick;
    onClick();
    return true;
}

template class FakeMenuOf<platform::IMenu>;
template class FakeMenuOf<platform::IPopupMenu>;

void FakePopupMenu::Popup(int x, int y) {
    // Runs before the point is recorded, so a handler still sees Popups without this opening.
    OnPopup();
    Popups.push_back({x, y});
}

}  // namespace corvane::fakes
