#pragma once

#include "platform/TrayIcon.h"

#include <memory>

namespace corvane::platform::gtk {

// A StatusNotifierItem on the session bus under a bus name of its own, with
// its menu exported by libdbusmenu; it registers with the desktop's
// org.kde.StatusNotifierWatcher whenever one is there, and releasing the
// object gives up the name, which takes the item out of the tray. Without a
// session bus or a watcher the icon stays unseen and stderr says so once.
std::unique_ptr<ITrayIcon> CreateGtkTrayIcon();

}  // namespace corvane::platform::gtk
