#include "bridge/Dispatch.h"

#include <unordered_map>

namespace corvane::bridge {

namespace {
// Written at start-up on the main thread, read there afterwards.
std::unordered_map<int, TMessageHandler>& Handlers() {
    static std::unordered_map<int, TMessageHandler> handlers;
    return handlers;
}
}  // namespace

bool IsConnectorMessage(int messageId) {
    return (messageId >= 32 && messageId <= 49) || (messageId >= 64 && messageId <= 79) ||
           (messageId >= 87 && messageId <= 104) || (messageId >= 256 && messageId <= 276);
}

void RegisterHandler(int messageId, TMessageHandler handler) { Handlers()[messageId] = handler; }

TMessageHandler FindHandler(int messageId) {
    const auto found = Handlers().find(messageId);
    return found == Handlers().end() ? nullptr : found->second;
}

}  // namespace corvane::bridge
