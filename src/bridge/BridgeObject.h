#pragma once

#include "base/Event.h"
#include "json/Value.h"
#include "platform/Lifetime.h"
#include "webview/CustomWebBrowser.h"

#include <string>

namespace corvane::bridge {

// Receives the transport texts a page posts, decodes them and hands the parsed
// message on; also holds the answer slots some handlers fill synchronously.
class TCorvaneBridgeObject : public webview::IZylWynCustomWebBrowserBridge {
public:
    // `value` is null when the text was not JSON; it lives only for the call.
    using TObjectMessageEvent = base::TEvent<TCorvaneBridgeObject& /*sender*/, const json::Value* /*value*/>;

    std::string GetObjectMessage() const override { return FObjectMessage; }
    // The receive steps: Base64, UTF-8, JSON, then OnObjectMessage; while a
    // modal dialog is open, once it has closed (platform/ModalHold.h).
    void SetObjectMessage(std::string_view value) override;
    // Stores the text as it is, without decoding or dispatch.
    void SetObjectMessageSync(const std::string& value) { FObjectMessage = value; }

    const std::string& StringListMessage() const { return FStringListMessage; }
    const std::string& DialogMessage() const { return FDialogMessage; }

    // Answer slots: the answer serialized as the transport JSON.
    void StoreObjectAnswer(const json::Value& answer);
    void StoreStringListAnswer(const json::Value& answer);
    void StoreDialogAnswer(const json::Value& answer);

    TObjectMessageEvent OnObjectMessage;

private:
    std::string FObjectMessage;
    std::string FStringListMessage;
    std::string FDialogMessage;
    platform::TLifetime FLifetime;
};

}  // namespace corvane::bridge
