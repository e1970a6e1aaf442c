#include "bridge/BridgeObject.h"

#include "json/Base64.h"
#include "json/Parser.h"
#include "json/Writer.h"
#include "platform/ModalHold.h"

#include <optional>
#include <utility>

namespace corvane::bridge {

void TCorvaneBridgeObject::SetObjectMessage(std::string_view value) {
    // Decoded at once, so that a message kept for later holds only its text.
    platform::HandlePageMessage([this, alive = FLifetime.Token(), text = json::DecodeBase64(value)]() mutable {
        if (alive.expired()) return;
        FObjectMessage = std::move(text);
        // Text that is not valid UTF-8 does not parse, so such a message is dropped.
        const std::optional<json::Value> message = json::Parse(FObjectMessage);
        OnObjectMessage(*this, message ? &*message : nullptr);
    });
}

void TCorvaneBridgeObject::StoreObjectAnswer(const json::Value& answer) { FObjectMessage = json::WriteAscii(answer); }

void TCorvaneBridgeObject::StoreStringListAnswer(const json::Value& answer) {
    FStringListMessage = json::WriteAscii(answer);
}

void TCorvaneBridgeObject::StoreDialogAnswer(const json::Value& answer) { FDialogMessage = json::WriteAscii(answer); }

}  // namespace corvane::bridge
