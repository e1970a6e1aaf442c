#pragma once

#include "fakes/FakeWebBrowser.h"
#include "json/Value.h"

#include <vector>

namespace corvane::fakes {

// The messages the host handed to the page of `browser` so far, decoded from
// the evaluated scripts (either call form). A script that is no message call
// fails the running test.
std::vector<json::Value> SentMessages(const FakeWebBrowser& browser);

}  // namespace corvane::fakes
