#include "services/desktop/DesktopHandlers.h"

#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "services/desktop/MenuTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::services {

namespace {

std::optional<TPageMenuItem> ReadItem(const json::Value& object, std::int64_t index) {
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
    item.Items = ReadMenuItems(object, ReadItem);
    return item;
}

// The menu bar and the context menu of one page, with their click reporters.
class TPageMenus final : public bridge::TConnectorPart {
public:
    static constexpr auto Slot = bridge::TConnectorPartSlot::Menus;

    explicit TPageMenus(bridge::TCorvaneConnector& connector) : FConnector(connector) {}

    ~TPageMenus() override {
        // The items belong to the connector; the bar itself stays with the window.
        FMenuBar.Tree.Clear();
    }

    void UpdateMenuBar(const json::Value& definition) {
        platform::IWindow* window = FConnector.OwnerWindow();
        if (!window) return;
        std::string guid;
        if (json::GetText(&definition, "GUID", guid)) FMenuBar.GUID = std::move(guid);
        // On Linux every window has a bar of its own; a bar already there
        // (the debug-mode default) is the one the page's items replace.
        Replace(FMenuBar, window->MenuBar(), definition);
    }

    void OpenPopup(const json::Value& definition) {
        if (!FPopup) {
            platform::IWindow* window = FConnector.OwnerWindow();
            if (!window) return;
            FPopup = window->CreatePopupMenu();
        }
        std::string guid;
        if (json::GetText(&definition, "GUID", guid)) {
            FPopupMenu.GUID = std::move(guid);
            Replace(FPopupMenu, *FPopup, definition);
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
        TPageMenu Tree;
        std::string GUID;
    };

    void Replace(TMenu& menu, platform::IMenu& native, const json::Value& definition) {
        menu.Tree.Replace(native, ReadMenuItems(definition, ReadItem),
                          [this, &menu](const TPageMenu::TPath& path) { Click(menu, path); });
    }

    void Click(TMenu& menu, TPageMenu::TPath path) {
        const TPageMenu::TChosen chosen = menu.Tree.At(path);
        TPageMenuItem& item = chosen.Item;

        // A radio item stays checked when chosen again; anything else flips.
        const bool checked = item.RadioItem || !item.Checked;
        if (item.AutoCheck && checked != item.Checked) {
            menu.Tree.SetChecked(path, checked);
            if (item.RadioItem) {
                const std::size_t picked = path.back();
                for (std::size_t position = 0; position < chosen.Siblings.size(); ++position) {
                    const TPageMenuItem& sibling = chosen.Siblings[position];
                    if (position == picked || sibling.GroupIndex != item.GroupIndex || !sibling.Checked) continue;
                    path.back() = position;
                    menu.Tree.SetChecked(path, false);
                }
            }
        }

        json::Value event = json::Value::MakeObject();
        event.add("MenuItemIndex", json::Value::String(chosen.IndexPath));
        event.add("Checked", json::Value::Boolean(item.Checked));
        event.add("GUID", json::Value::String(menu.GUID));
        FConnector.SendWebMessage(menu.ClickMessage, std::move(event));
    }

    bridge::TCorvaneConnector& FConnector;
    TMenu FMenuBar{bridge::NM_MAINMENU_ITEMCLICK};
    TMenu FPopupMenu{bridge::NM_POPUPMENU_ITEMCLICK};
    std::unique_ptr<platform::IPopupMenu> FPopup;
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
