#pragma once

#include "json/Value.h"

#include <cstdint>
#include <string>

namespace corvane::bridge {
class TCorvaneConnector;
}

namespace corvane::services {

class TZylWynAppUpdate;

// Messages 105-107 of the main window's page. An update message that comes
// while a check or an update runs (its downloads keep the main loop going) is
// ignored and logged, so the running one goes on undisturbed.
void DoHandleAutoUpdate(TZylWynAppUpdate& updater, bridge::TCorvaneConnector& connector, int messageId,
                        const json::Value& messageData);

// The payload of progress message 1101.
json::Value UpdateProgressMessage(const std::string& fileName, std::int64_t position, std::int64_t size);

}  // namespace corvane::services
