#pragma once

#include "json/Value.h"

namespace corvane::shell {

class TCustomNativeForm;

// Applies a window-settings object to `target`, key by key in a fixed order;
// values compare without regard to case and unknown values change nothing.
// The initial application (the main window at start) skips the window state;
// a later one first takes the sender's loading cover away.
void ApplyWindowSettings(TCustomNativeForm& target, const json::Value& settings, bool initial,
                         TCustomNativeForm* sender);

}  // namespace corvane::shell
