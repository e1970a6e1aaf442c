#pragma once

#include "bridge/Connector.h"
#include "json/Value.h"

// The database bridge: named connections and datasets of the page, their rows
// as JSON, and free SQL statements.
namespace corvane::services::database {

// Runs database message `messageId` (52, 53, 55, 57, 58, 59, 62, 63, 85) for
// the window of `connector`, which answers through it; other numbers do
// nothing. Errors of 53 and 55 (beyond an unknown dataset) leave the handler.
void HandleDatabaseMessage(bridge::TCorvaneConnector& connector, int messageId, const json::Value& messageData);

}  // namespace corvane::services::database
