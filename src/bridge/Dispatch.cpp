/*
 * Sorts message numbers into those the connector serves and those it passes on, and keeps the
 * table of handlers for the former.
 */
#include "bridge/Dispatch.h"

#include "bridge/Protocol.h"

#include <unordered_map>

namespace corvane::bridge {

namespace {
// Written at start-up on the main thread, read there afterwards.
std::unordered_map<int, TMessageHandler>& Handlers() {
    // Built on the first call, so registration works even from another file's static initializer.
    static std::unordered_map<int, TMessageHandler> handlers;
    return handlers;
}
}  // namespace

bool IsConnectorMessage(int messageId) {
    const auto within = [messageId](int first, int last) { return messageId >= first && messageId <= last; };
    // Numbers between the ranges, such as 50 to 63 and 80 to 86, are not the connector's.
    return within(NM_OPENDIALOG_OPEN, NM_TRAYICON_UPDATE) || within(NM_INI_READ, NM_REG_VALUE_EXISTS) ||
           within(NM_PRINT_BEGINDOC, NM_PRINT_GETPRINTER) || within(NM_NOTIFICATION, NM_DLL_EXEC_FUNC);
}

void RegisterHandler(int messageId, TMessageHandler handler) { Handlers()[messageId] = handler; }

TMessageHandler FindHandler(int messageId) {
    const auto found = Handlers().find(messageId);
    return found == Handlers().end() ? nullptr : found->second;
}

}  // namespace corvane::bridge
