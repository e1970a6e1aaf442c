#pragma once

#include "json/Value.h"

namespace corvane::bridge {
class TCorvaneConnector;
}

// The groups that RegisterShellHandlers puts together.
namespace corvane::services {

void RegisterSystemHandlers();        // 263, 264, 269, 270
void RegisterClipboardHandlers();     // 265-267
void RegisterShellCommandHandler();   // 272

// Stores the answer in the bridge object's ObjectMessage, then sends it, so a
// page can read it either way.
void AnswerThroughSlot(bridge::TCorvaneConnector& connector, int messageId, json::Value answer);

}  // namespace corvane::services
