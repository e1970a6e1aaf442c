#include "services/desktop/DesktopHandlers.h"

#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Desktop.h"
#include "platform/TrayIcon.h"
#include "services/desktop/IconData.h"
#include "services/desktop/MenuTree.h"
#include "webview/WebBrowser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace corvane::services {

namespace {

// An entry without "Caption" is left out with its sub-entries; a separator
// takes none of the other keys. Without "Enabled" an entry gets no click
// target and so shows disabled.
std::optional<TPageMenuItem> ReadEntry(const json::Value& object, std::int64_t position) {
    TPageMenuItem entry;
    entry.Index = position;
    if (!json::GetText(&object, "Caption", entry.Caption)) return std::nullopt;
    if (entry.Caption == "-") return entry;
    entry.Enabled = false;
    json::GetBoolean(&object, "RadioItem", entry.RadioItem);
    json::GetText(&object, "Hint", entry.Hint);
    json::GetByte(&object, "GroupIndex", entry.GroupIndex);
    json::GetBoolean(&object, "Checked", entry.Checked);
    json::GetBoolean(&object, "Enabled", entry.Enabled);
    json::GetBoolean(&object, "Visible", entry.Visible);
    entry.Items = ReadMenuItems(object, ReadEntry);
    return entry;
}

// The page's status item (tray icon) and its menu, made by the first 49 and
// kept unchanged until the connector goes.
class TStatusItem final : public bridge::TConnectorPart {
public:
    static constexpr auto Slot = bridge::TConnectorPartSlot::StatusItem;

    explicit TStatusItem(bridge::TCorvaneConnector& connector) : FConnector(connector) {}

    void Update(const json::Value& data) {
        if (FStatusItem) return;
        FStatusItem = platform::Desktop().CreateTrayIcon();

        std::string hint;
        if (json::GetText(&data, "Hint", hint)) FStatusItem->SetHint(hint);

        const json::Value* popupMenu = nullptr;
        if (json::GetObject(&data, "PopupMenu", popupMenu)) {
            FTrayMenu.Replace(FStatusItem->Menu(), ReadMenuItems(*popupMenu, ReadEntry),
                              [this](const TPageMenu::TPath& path) { MenuClick(path); });
        }

        // An icon that cannot be read or is no image leaves the item without one.
        std::string icon;
        if (json::GetText(&data, "Icon", icon) && !icon.empty()) {
            const webview::TZylWynCustomWebBrowser* page = FConnector.Browser();
            if (const auto bytes = ReadIconData(icon, page ? page->GetURL() : std::string()))
                FStatusItem->SetImage(*bytes);
        }

        FStatusItem->OnClick = [this] { FConnector.SendWebMessage(bridge::NM_TRAYICON_CLICK, json::Value::MakeObject()); };
        FStatusItem->Show();
    }

private:
    // Only radio entries change their mark: the chosen one goes on and every
    // radio entry of its group in the same menu goes off.
    void MenuClick(TPageMenu::TPath path) {
        const TPageMenu::TChosen chosen = FTrayMenu.At(path);
        if (chosen.Item.RadioItem) {
            const std::size_t picked = path.back();
            for (std::size_t position = 0; position < chosen.Siblings.size(); ++position) {
                const TPageMenuItem& sibling = chosen.Siblings[position];
                if (!sibling.RadioItem || sibling.GroupIndex != chosen.Item.GroupIndex) continue;
                path.back() = position;
                FTrayMenu.SetChecked(path, false);
            }
            path.back() = picked;
            FTrayMenu.SetChecked(path, true);
        }

        json::Value event = json::Value::MakeObject();
        event.add("MenuItemIndex", json::Value::String(chosen.IndexPath));
        event.add("Checked", json::Value::Boolean(chosen.Item.Checked));
        FConnector.SendWebMessage(bridge::NM_TRAYICON_MENUCLICK, std::move(event));
    }

    bridge::TCorvaneConnector& FConnector;
    // Declared after the item: the menu's entries go first.
    std::unique_ptr<platform::ITrayIcon> FStatusItem;
    TPageMenu FTrayMenu;
};

void TrayIconUpdate(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    connector.Part<TStatusItem>().Update(data);
}

}  // namespace

// 50 and 51 are the host's events: the page's own sends of them find no
// handler and change nothing.
void RegisterTrayHandlers() { bridge::RegisterHandler(bridge::NM_TRAYICON_UPDATE, TrayIconUpdate); }

}  // namespace corvane::services
