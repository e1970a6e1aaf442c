/*
 * Carries messages both ways between a window's page and the host. An incoming message reaches
 * HandleObjectMessage through the bridge object's event and is routed by its number to application
 * exit, a registered handler or OnMessage. An outgoing one is wrapped with its number, turned into
 * a script call and queued on the web view. The web view is held as a raw pointer beside a
 * lifetime token, so its users go through Browser().
 */
#include "bridge/Connector.h"

#include "base/CallGuarded.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "json/Writer.h"
#include "platform/Application.h"
#include "webview/WebBrowser.h"

#include <string>

namespace corvane::bridge {

std::string ReceiveScript(const json::Value& message, bool isTypescript) {
    // The transport text is pure Base64, so it never needs escaping inside the quotes.
    return json::WriteAsciiBase64(message,
                                  isTypescript ? "ReceiveMessageFromCorvane('"
                                               : "pas[\"TesLib.Corvane\"].CorvaneCommunication.ReceiveMessageFromCorvane('",
                                  "');");
}

TCorvaneConnector::TCorvaneConnector() : FBridgeObject(std::make_unique<TCorvaneBridgeObject>()) {
    FBridgeObject->OnObjectMessage = [this](TCorvaneBridgeObject& sender, const json::Value* value) {
        HandleObjectMessage(sender, value);
    };
}

// The web view was given a raw pointer to the bridge object, so it must drop the bridge before the
// members are destroyed.
TCorvaneConnector::~TCorvaneConnector() {
    // Native resources first, in slot order, while the page can still hear of them.
    for (auto& part : FParts) part.reset();
    if (auto* browser = Browser()) browser->RemoveBridge(BridgeName);
}

void TCorvaneConnector::SetBrowser(webview::TZylWynCustomWebBrowser* browser) {
    FBrowser = browser;
    // For a null browser FBrowser is null too, so Browser() returns null whatever this empty token
    // reports.
    FBrowserAlive = browser ? browser->Token() : platform::TLifetime::TToken{};
    if (browser) browser->AddBridge(BridgeName, FBridgeObject.get());
}

webview::TZylWynCustomWebBrowser* TCorvaneConnector::Browser() const {
    return FBrowserAlive.expired() ? nullptr : FBrowser;
}

void TCorvaneConnector::SendObjectAnswer(int messageId, json::Value answer) {
    // Stored before the send, because the next line moves the answer away.
    FBridgeObject->StoreObjectAnswer(answer);
    SendWebMessage(messageId, std::move(answer));
}

void TCorvaneConnector::SendWebMessage(int messageId, json::Value messageData) {
    auto* browser = Browser();
    if (!browser) return;
    json::Value message = json::Value::MakeObject();
    message.add("MessageID", json::Value::Number(messageId));
    message.add("MessageData", std::move(messageData));
    browser->QueueScriptCall(ReceiveScript(message, FIsTypescript));
}

void TCorvaneConnector::HandleObjectMessage(TCorvaneBridgeObject&, const json::Value* value) {
    std::int32_t messageId = 0;
    const json::Value* messageData = nullptr;
    if (!json::GetInteger(value, "MessageID", messageId)) return;
    if (!json::GetObject(value, "MessageData", messageData)) return;

    // A failing handler loses only its own message; the page's next one is handled as usual.
    base::CallGuarded("message " + std::to_string(messageId), [&] {
        // Must be tested first: 268 also lies in the connector's range 256 to 276 and would
        // otherwise go to FindHandler.
        if (messageId == NM_APP_TERMINATE) {
            platform::Application().Terminate();
        } else if (IsConnectorMessage(messageId)) {
            // A connector number without a handler is dropped here and does not reach OnMessage.
            if (const TMessageHandler handler = FindHandler(messageId)) handler(*this, messageId, *messageData);
        } else {
            OnMessage(*this, messageId, *messageData);
        }
    });
}

}  // namespace corvane::bridge
