#pragma once

#include "bridge/BridgeObject.h"
#include "json/Value.h"
#include "platform/Lifetime.h"

#include <functional>
#include <memory>
#include <string>

namespace corvane::webview {
class TZylWynCustomWebBrowser;
}

namespace corvane::bridge {

inline constexpr const char* BridgeName = "ZylCorvane";

// The one path between a window's page and the host: decodes what the page
// posts, dispatches it by number, and sends answers and events back.
class TCorvaneConnector {
public:
    using TCorvaneConnectorMessageEvent =
        std::function<void(TCorvaneConnector& sender, int messageId, const json::Value& messageData)>;

    TCorvaneConnector();
    ~TCorvaneConnector();
    TCorvaneConnector(const TCorvaneConnector&) = delete;
    TCorvaneConnector& operator=(const TCorvaneConnector&) = delete;

    // Attaches to the web view, which registers the page's message handler.
    // Null only forgets the web view; its registration stays.
    void SetBrowser(webview::TZylWynCustomWebBrowser* browser);
    // Null once the attached web view has been destroyed.
    webview::TZylWynCustomWebBrowser* Browser() const;

    TCorvaneBridgeObject& BridgeObject() { return *FBridgeObject; }
    bool IsTypescript() const { return FIsTypescript; }
    void SetIsTypescript(bool value) { FIsTypescript = value; }

    // Sends one message to the page through the web view's script queue.
    // Returns at once; without a web view nothing is sent.
    void SendWebMessage(int messageId, json::Value messageData);

    // The dispatcher, attached to the bridge object.
    void HandleObjectMessage(TCorvaneBridgeObject& sender, const json::Value* value);

    // Receives every number the connector does not handle itself.
    TCorvaneConnectorMessageEvent OnMessage;

private:
    webview::TZylWynCustomWebBrowser* FBrowser = nullptr;
    platform::TLifetime::TToken FBrowserAlive;
    std::unique_ptr<TCorvaneBridgeObject> FBridgeObject;
    bool FIsTypescript = false;
};

// The script that hands a transport text to the page's receiving function.
std::string ReceiveScript(const std::string& transportText, bool isTypescript);

}  // namespace corvane::bridge
