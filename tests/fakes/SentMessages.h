#pragma once

#include "fakes/FakeWebBrowser.h"
#include "json/Value.h"

#include <string>
#include <vector>

namespace corvane::fakes {

// The messages the host handed to the page of `browser` so far, decoded from
// the evaluated scripts (either call form). A script that is no message call
// fails the running test.
std::vector<json::Value> SentMessages(const FakeWebBrowser& browser);

// The compact JSON text of message `messageId` carrying `data` (JSON text).
std::string MessageText(int messageId, const std::string& data);

// The page posts that message to the host's bridge, as the page library does.
void PostMessage(FakeWebBrowser& page, int messageId, const std::string& data);

// Completes every pending evaluation, then gives every message handed to the
// page so far, as compact JSON.
std::vector<std::string> SentMessageTexts(FakeWebBrowser& page);

}  // namespace corvane::fakes
