#pragma once

#include "platform/HotKey.h"

#include <functional>
#include <memory>

namespace corvane::platform::gtk {

// A global shortcut as a passive grab (XGrabKey) on the root window of GDK's
// X11 display, so that the focused window does not get the key. The key cap
// becomes a key code through the layout of the moment, and every claim is
// grabbed again when the layout changes; each grab also covers NumLock and
// CapsLock being on. Presses are read by a GDK event filter on the main
// thread, one call per press (auto-repeat is no new press) for every claim of
// the combination. Null when the X server refuses the grab (another program
// holds it) or the display is no X11 display; stderr says which.
std::unique_ptr<IHotKey> RegisterX11HotKey(TKey key, unsigned modifiers, std::function<void()> onPress);

}  // namespace corvane::platform::gtk
