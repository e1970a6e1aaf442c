#pragma once

#include "platform/Desktop.h"

#include <memory>

namespace corvane::platform::gtk {

// The session's desktop services: libnotify notifications, the default
// seat's pointer, the XDG user folders and the CLIPBOARD selection. Create it
// once the display is open (after CreateGtkApplication); without a display the
// pointer and the clipboard answer nothing.
std::unique_ptr<IDesktop> CreateGtkDesktop();

}  // namespace corvane::platform::gtk
