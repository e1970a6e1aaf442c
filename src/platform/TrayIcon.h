#pragma once

#include "base/Event.h"
#include "platform/Menu.h"

#include <string>

namespace corvane::platform {

// An icon of the application in the desktop's tray, with a tooltip and a
// menu. Nothing shows before Show; the icon leaves the tray when the object
// is released. Main thread only.
class ITrayIcon {
public:
    virtual ~ITrayIcon() = default;

    // The tooltip's title.
    virtual void SetHint(const std::string& hint) = 0;
    // Shows the image encoded in `data` (any format the image loader reads).
    // False, and no image, when `data` holds none.
    virtual bool SetImage(const std::string& data) = 0;
    // The menu that opens from the icon; empty until its owner sets items.
    virtual IMenu& Menu() = 0;
    // Puts the icon into the tray, and again whenever the tray restarts.
    virtual void Show() = 0;

    // The user clicked the icon itself.
    base::TEvent<> OnClick;
};

}  // namespace corvane::platform
