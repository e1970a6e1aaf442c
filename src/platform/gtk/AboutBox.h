#pragma once

#include "platform/AboutBox.h"

namespace corvane::platform::gtk {

// Shows the About box modally; returns once it is closed by its close button
// or Escape.
void ShowAboutBox(const TAboutBoxContent& content);

}  // namespace corvane::platform::gtk
