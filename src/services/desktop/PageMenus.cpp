#include "services/desktop/DesktopHandlers.h"

#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Lifetime.h"
#include "platform/Menu.h"
#include "platform/Window.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane::services {

namespace {

// One item of a page's menu as the page defined it. The native entry only
// draws it: every state change is decided here.
struct TPageMenuItem {
    std::int64_t Index = 0;  // position in the "Items" array it came from
    std::string Caption;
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

std::vector<TPageMenuItem> ReadItems(const json::Value& owner);

TPageMenuItem ReadItem(const json::Value& object, std::int64_t index) {
    TPageMenuItem item;
    item.Index = index;
    // A missing or mistyped key leaves its default.
    json::GetText(&object, "Caption", item.Caption);
    json::GetText(&object, "Hint", item.Hint);
    json::GetBoolean(&object, "AutoCheck", item.AutoCheck);
    json::GetBoolean(&object, "Checked", item.Checked);
    json::GetBoolean(&object, "Enabled", item.Enabled);
    json::GetBoolean(&object, "RadioItem", item.RadioItem);
    json::GetBoolean(&object, "Visible", item.Visible);
    json::GetByte(&object, "GroupIndex", item.GroupIndex);
    json::GetInteger(&object, "ImageIndex", item.ImageIndex);
    item.Items = ReadItems(object);
    return item;
}

// An element that is not an object is left out rather than abandoning the
// rest of the menu; the others keep their positions as their indexes.
std::vector<TPageMenuItem> ReadItems(const json::Value& owner) {
    std::vector<TPageMenuItem> items;
    const json::Value* array = nullptr;
    if (!json::GetArray(&owner, "Items", array)) return items;
    const auto& elements = array->items();
    for (std::size_t position = 0; position < elements.size(); ++position) {
        if (elements[position].isObject()) {
            items.push_back(ReadItem(elements[position], static_cast<std::int64_t>(position)));
        }
    }
    return items;
}

// The menu bar and the context menu of one page, with their click reporters.
class TPageMenus final : public bridge::TConnectorPart {
public:
    static constexpr auto Slot = bridge::TConnectorPartSlot::Menus;

    explicit TPageMenus(bridge::TCorvaneConnector& connector) : FConnector(connector) {}

    ~TPageMenus() override {
        // The items belong to the connector; the bar itself stays with the window.
        if (FMenuBar.Native) FMenuBar.Native->SetItems({});
    }

    void UpdateMenuBar(const json::Value& definition) {
        platform::IWindow* window = FConnector.OwnerWindow();
        if (!window) return;
        // On Linux every window has a bar of its own; a bar already there
        // (the debug-mode default) is the one the page's items replace.
        FMenuBar.Native = &window->MenuBar();
        std::string guid;
        if (json::GetText(&definition, "GUID", guid)) FMenuBar.GUID = std::move(guid);
        Replace(FMenuBar, definition);
    }

    void OpenPopup(const json::Value& definition) {
        if (!FPopup) {
            platform::IWindow* window = FConnector.OwnerWindow();
            if (!window) return;
            FPopup = window->CreatePopupMenu();
            FPopupMenu.Native = FPopup.get();
        }
        std::string guid;
        if (json::GetText(&definition, "GUID", guid)) {
            FPopupMenu.GUID = std::move(guid);
            Replace(FPopupMenu, definition);
        }
        std::int32_t x = 0, y = 0;
        if (json::GetInteger(&definition, "X", x) && json::GetInteger(&definition, "Y", y)) {
            FConnector.SendWebMessage(bridge::NM_POPUPMENU_OPEN, json::Value::MakeObject());
            FPopup->Popup(x, y);
        }
    }

private:
    struct TMenu {
        explicit TMenu(int clickMessage) : ClickMessage(clickMessage) {}

        int ClickMessage;
        platform::IMenu* Native = nullptr;
        std::vector<TPageMenuItem> Items;
        std::string GUID;
    };

    using TPath = std::vector<std::size_t>;  // positions in the item vectors, outermost first

    void Replace(TMenu& menu, const json::Value& definition) {
        menu.Items = ReadItems(definition);
        TPath path;
        menu.Native->SetItems(NativeItems(menu, menu.Items, path));
    }

    std::vector<platform::TMenuItem> NativeItems(TMenu& menu, const std::vector<TPageMenuItem>& items, TPath& path) {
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
            entry.Mark = item.RadioItem                      ? platform::TMenuMark::Radio
                         : item.AutoCheck || item.Checked ? platform::TMenuMark::Check
                                                             : platform::TMenuMark::None;
            entry.OnClick = [alive = FLifetime.Token(), this, &menu, path] {
                if (!alive.expired()) Click(menu, path);
            };
            entry.Items = NativeItems(menu, item.Items, path);
            path.pop_back();
        }
        return entries;
    }

    void SetChecked(TMenu& menu, TPageMenuItem& item, const TPath& path, bool checked) {
        item.Checked = checked;
        menu.Native->SetChecked(path, checked);
    }

    void Click(TMenu& menu, TPath path) {
        std::vector<TPageMenuItem>* siblings = &menu.Items;
        std::string indexPath;
        for (std::size_t level = 0; level + 1 < path.size(); ++level) {
            const TPageMenuItem& ancestor = (*siblings)[path[level]];
            indexPath += std::to_string(ancestor.Index) + "-";
            siblings = &(*siblings)[path[level]].Items;
        }
        TPageMenuItem& item = (*siblings)[path.back()];
        indexPath += std::to_string(item.Index);

        // A radio item stays checked when chosen again; anything else flips.
        const bool checked = item.RadioItem || !item.Checked;
        if (item.AutoCheck && checked != item.Checked) {
            SetChecked(menu, item, path, checked);
            if (item.RadioItem) {
                const std::size_t chosen = path.back();
                for (std::size_t position = 0; position < siblings->size(); ++position) {
                    TPageMenuItem& sibling = (*siblings)[position];
                    if (position == chosen || sibling.GroupIndex != item.GroupIndex || !sibling.Checked) continue;
                    path.back() = position;
                    SetChecked(menu, sibling, path, false);
                }
            }
        }

        json::Value event = json::Value::MakeObject();
        event.add("MenuItemIndex", json::Value::String(indexPath));
        event.add("Checked", json::Value::Boolean(item.Checked));
        event.add("GUID", json::Value::String(menu.GUID));
        FConnector.SendWebMessage(menu.ClickMessage, std::move(event));
    }

    bridge::TCorvaneConnector& FConnector;
    TMenu FMenuBar{bridge::NM_MAINMENU_ITEMCLICK};
    TMenu FPopupMenu{bridge::NM_POPUPMENU_ITEMCLICK};
    std::unique_ptr<platform::IPopupMenu> FPopup;
    platform::TLifetime FLifetime;
};

void MainMenuUpdate(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    connector.Part<TPageMenus>().UpdateMenuBar(data);
}

void PopupMenuOpen(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    connector.Part<TPageMenus>().OpenPopup(data);
}

}  // namespace

// 39 and 42 are the host's events and 41 has nothing to close: the page's own
// sends of them find no handler and change nothing.
void RegisterMenuHandlers() {
    bridge::RegisterHandler(bridge::NM_MAINMENU_UPDATE, MainMenuUpdate);
    bridge::RegisterHandler(bridge::NM_POPUPMENU_OPEN, PopupMenuOpen);
}

}  // namespace corvane::services
