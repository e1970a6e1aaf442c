#pragma once

#include "platform/Dialogs.h"

#include <memory>

namespace corvane::platform::gtk {

// File choosers and message dialogs, modal and transient for the parent's window.
//
// A message dialog answers the code of the button pressed (1000, 1001, ...).
// With one button, Escape and the window's close button count as pressing it;
// with several, the dialog stays until a button is pressed, since closing is
// no choice. Should it end without one all the same (its parent destroyed, the
// application ending) it answers the last button, by convention the cancelling one.
std::unique_ptr<IDialogs> CreateGtkDialogs();

}  // namespace corvane::platform::gtk
