#pragma once

#include "base/Event.h"
#include "bridge/BridgeObject.h"
#include "json/Value.h"
#include "platform/Lifetime.h"

#include <array>
#include <memory>
#include <string>

namespace corvane::platform {
class IWindow;
}

namespace corvane::webview {
class TZylWynCustomWebBrowser;
}

namespace corvane::bridge {

inline constexpr const char* BridgeName = "ZylCorvane";

// Native resources a page creates through its connector (file monitors,
// registry handles, libraries, hot keys, the tray item...). Each kind has one
// slot, filled on first use and released with the connector in slot order.
enum class TConnectorPartSlot {
    StatusItem,
    TrayMenu,
    FileMonitors,
    HotKeys,
    Libraries,
    Registries,
    Menus,
    Dialogs,
    Notifications,
    Databases,
    Count
};

class TConnectorPart {
public:
    virtual ~TConnectorPart() = default;
};

// The one path between a window's page and the host: decodes what the page
// posts, dispatches it by number, and sends answers and events back.
class TCorvaneConnector {
public:
    using TCorvaneConnectorMessageEvent =
        base::TEvent<TCorvaneConnector& /*sender*/, int /*messageId*/, const json::Value& /*messageData*/>;

    TCorvaneConnector();
    ~TCorvaneConnector();
    TCorvaneConnector(const TCorvaneConnector&) = delete;
    TCorvaneConnector& operator=(const TCorvaneConnector&) = delete;

    // Attaches to the web view, which registers the page's message handler.
    // Null only forgets the web view; its registration stays.
    void SetBrowser(webview::TZylWynCustomWebBrowser* browser);
    // Null once the attached web view has been destroyed.
    webview::TZylWynCustomWebBrowser* Browser() const;

    // The window that owns this connector; dialogs and menus attach to it.
    platform::IWindow* OwnerWindow() const { return FOwnerWindow; }
    void SetOwnerWindow(platform::IWindow* window) { FOwnerWindow = window; }

    TCorvaneBridgeObject& BridgeObject() { return *FBridgeObject; }
    bool IsTypescript() const { return FIsTypescript; }
    void SetIsTypescript(bool value) { FIsTypescript = value; }

    // Sends one message to the page through the web view's script queue.
    // Returns at once; without a web view nothing is sent.
    void SendWebMessage(int messageId, json::Value messageData);
    // Stores the answer in the bridge object's ObjectMessage, then sends it,
    // so a page can read it either way.
    void SendObjectAnswer(int messageId, json::Value answer);

    // The dispatcher, attached to the bridge object; the one place that
    // catches a handler's exception, which is reported and goes no further.
    void HandleObjectMessage(TCorvaneBridgeObject& sender, const json::Value* value);

    // Receives every number the connector does not handle itself.
    TCorvaneConnectorMessageEvent OnMessage;

    // The part of kind T (a TConnectorPart with a static `Slot` and a
    // constructor taking the connector), created on first use.
    template <typename T>
    T& Part() {
        auto& slot = FParts[static_cast<std::size_t>(T::Slot)];
        if (!slot) slot = std::make_unique<T>(*this);
        return static_cast<T&>(*slot);
    }
    // The part of kind T, or null when the page never created one.
    template <typename T>
    T* FindPart() const {
        return static_cast<T*>(FParts[static_cast<std::size_t>(T::Slot)].get());
    }

private:
    platform::IWindow* FOwnerWindow = nullptr;
    webview::TZylWynCustomWebBrowser* FBrowser = nullptr;
    platform::TLifetime::TToken FBrowserAlive;
    std::unique_ptr<TCorvaneBridgeObject> FBridgeObject;
    bool FIsTypescript = false;
    std::array<std::unique_ptr<TConnectorPart>, static_cast<std::size_t>(TConnectorPartSlot::Count)> FParts;
};

// The script that hands the message's transport text to the page's receiving function.
std::string ReceiveScript(const json::Value& message, bool isTypescript);

}  // namespace corvane::bridge
