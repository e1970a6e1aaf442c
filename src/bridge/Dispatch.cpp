#include "bridge/Dispatch.h"

#include <unordered_map>

namespace corvane::bridge {

bool IsConnectorMessage(int messageId) {
    return (messageId >= 32 && messageId <= 49) || (messageId >= 64 && messageId <= 79) ||
           (messageId >= 87 && messageId <= 104) || (messageId >= 256 && messageId <= 276);
}

TMessageHandler FindHandler(int messageId) {
    // Each service adds its numbers here.
    static const std::unordered_map<int, TMessageHandler> handlers = {};
    const auto found = handlers.find(messageId);
    return found == handlers.end() ? nullptr : found->second;
}

}  // namespace corvane::bridge
