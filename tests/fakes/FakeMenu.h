#pragma once

#include "base/Event.h"
#include "platform/Menu.h"

#include <vector>

namespace corvane::fakes {

// A menu that keeps the entries it was given and draws check marks into them.
template <typename Interface>
class FakeMenuOf : public Interface {
public:
    void SetItems(const std::vector<platform::TMenuItem>& items) override;
    void SetChecked(platform::TMenuPath path, bool checked) override;

    // The entry at `path` (positions in Items), as a user sees it now.
    const platform::TMenuItem& At(const std::vector<std::size_t>& path) const;
    // Plays the user choosing the entry at `path`, as the native menu lets
    // them: hidden, disabled and separator entries and those that open a
    // submenu cannot be chosen. False when the entry could not be chosen.
    bool Choose(const std::vector<std::size_t>& path);

    std::vector<platform::TMenuItem> Items;
    int ItemsSet = 0;  // how often SetItems ran
};

using FakeMenu = FakeMenuOf<platform::IMenu>;

// A context menu that records where it was opened.
class FakePopupMenu : public FakeMenuOf<platform::IPopupMenu> {
public:
    void Popup(int x, int y) override;

    struct TPoint {
        int X = 0;
        int Y = 0;
        friend bool operator==(const TPoint&, const TPoint&) = default;
    };
    std::vector<TPoint> Popups;
    // Runs as the menu opens, to check what happened before.
    base::TEvent<> OnPopup;
};

extern template class FakeMenuOf<platform::IMenu>;
extern template class FakeMenuOf<platform::IPopupMenu>;

}  // namespace corvane::fakes
