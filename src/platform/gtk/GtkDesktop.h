#pragma once

#include "platform/Desktop.h"

#include <memory>

namespace corvane::platform::gtk {

// The session's desktop services: libnotify notifications, the default
// seat's pointer, the XDG user folders, the CLIPBOARD selection, tray icons
// on the session bus and global shortcuts as X11 grabs. Create it
// once the display is open (after CreateGtkApplication); without a display the
// pointer and the clipboard answer nothing.
std::unique_ptr<IDesktop> CreateGtkDesktop();

}  // namespace corvane::platform::gtk
