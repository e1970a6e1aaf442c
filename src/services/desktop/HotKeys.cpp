#include "services/desktop/DesktopHandlers.h"

#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Desktop.h"
#include "platform/Lifetime.h"
#include "services/desktop/HotKeyCodes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace corvane::services {

namespace {

struct TCarbonHotkey {
    std::uint32_t signature = 0;
    std::unique_ptr<platform::IHotKey> ref;  // null once withdrawn
    platform::TKey Key{};
    unsigned Modifiers = 0;
};

// The page's global shortcuts. Each registration is claimed by key cap, with
// the keyboard layout of the moment, so the letter the user sees is the key
// that fires on every layout; the claims end with the connector.
class THotKeys final : public bridge::TConnectorPart {
public:
    static constexpr auto Slot = bridge::TConnectorPartSlot::HotKeys;

    explicit THotKeys(bridge::TCorvaneConnector& connector) : FConnector(connector) {}

    void Add(const json::Value& data) {
        std::int32_t shortcut = 0;
        if (!json::GetInteger(&data, "Shortcut", shortcut)) return;
        const std::string key = HotkeyKeyText(shortcut);
        if (const auto found = FGlobalDictionary.find(key); found != FGlobalDictionary.end()) {
            // A withdrawn shortcut may be added again, under its first number.
            TCarbonHotkey& entry = found->second;
            if (!entry.ref) entry.ref = Register(entry.Key, entry.Modifiers, entry.signature);
            return;
        }
        const std::int32_t number = FHotkeyCounter++;  // used up even when nothing registers
        const auto code = TranslateKeyCode(static_cast<std::uint8_t>(shortcut & 0xFF));
        if (!code) return;
        TCarbonHotkey entry{HotkeySignature(number), nullptr, *code, TranslateModifiers(shortcut)};
        entry.ref = Register(entry.Key, entry.Modifiers, entry.signature);
        // A combination another program holds registers nothing.
        if (entry.ref) FGlobalDictionary.emplace(key, std::move(entry));
    }

    // Withdraws the claim; the entry stays, with its number.
    void Remove(const json::Value& data) {
        std::int32_t shortcut = 0;
        if (!json::GetInteger(&data, "Shortcut", shortcut)) return;
        const auto found = FGlobalDictionary.find(HotkeyKeyText(shortcut));
        if (found != FGlobalDictionary.end()) found->second.ref.reset();
    }

private:
    std::unique_ptr<platform::IHotKey> Register(platform::TKey key, unsigned modifiers, std::uint32_t signature) {
        return platform::Desktop().RegisterHotKey(key, modifiers, [alive = FLifetime.Token(), this, signature] {
            if (!alive.expired()) Pressed(signature);
        });
    }

    void Pressed(std::uint32_t signature) {
        for (const auto& [key, entry] : FGlobalDictionary) {
            if (entry.signature != signature) continue;
            json::Value event = json::Value::MakeObject();
            std::string shortcut = key;
            shortcut.erase(shortcut.find(HotkeyPrefix), HotkeyPrefix.size());
            event.add("Shortcut", json::Value::String(std::move(shortcut)));
            FConnector.SendWebMessage(bridge::NM_SHORTCUT_CHANGE, std::move(event));
            return;
        }
    }

    bridge::TCorvaneConnector& FConnector;
    std::map<std::string, TCarbonHotkey> FGlobalDictionary;
    std::int32_t FHotkeyCounter = 0;
    platform::TLifetime FLifetime;
};

void ShortcutAdd(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    connector.Part<THotKeys>().Add(data);
}

void ShortcutRemove(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    if (THotKeys* hotKeys = connector.FindPart<THotKeys>()) hotKeys->Remove(data);
}

}  // namespace

// 48 is the host's event: the page's own send of it finds no handler.
void RegisterHotKeyHandlers() {
    bridge::RegisterHandler(bridge::NM_SHORTCUT_ADD, ShortcutAdd);
    bridge::RegisterHandler(bridge::NM_SHORTCUT_REMOVE, ShortcutRemove);
}

}  // namespace corvane::services
