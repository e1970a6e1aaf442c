#pragma once

#include "json/Value.h"

namespace corvane::bridge {

class TCorvaneConnector;

// A native-service handler: the connector, the message number and its payload.
using TMessageHandler = void (*)(TCorvaneConnector& connector, int messageId, const json::Value& messageData);

// Numbers the connector serves itself (dialogs, files, menus, monitors, hot
// keys, tray, INI, registry, printing, shell, libraries); the rest go to the window.
bool IsConnectorMessage(int messageId);

// Each service family registers its handlers once at start-up (and tests
// register the families they exercise). Registering a number again replaces it.
void RegisterHandler(int messageId, TMessageHandler handler);

// The handler registered for a connector number, or null while none is.
TMessageHandler FindHandler(int messageId);

}  // namespace corvane::bridge
