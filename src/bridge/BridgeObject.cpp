#include "bridge/BridgeObject.h"

#include "json/Base64.h"
#include "json/Parser.h"
#include "json/Writer.h"
#include "platform/ModalHold.h"

#include <optional>

namespace corvane::bridge {

void TCorvaneBridgeObject::SetObjectMessage(const std::string& value) {
    platform::HandlePageMessage([this, alive = FLifetime.Token(), value] {
        if (alive.expired()) return;
        FObjectMessage = json::DecodeBase64(value);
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
