#pragma once

#include "platform/HotKey.h"
#include "platform/TrayIcon.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace corvane::platform {

enum class TUserDirectory { AppData, Desktop, Documents, Downloads, Music, Pictures, Videos };

struct TPointerPosition {
    double X = 0;
    double Y = 0;
};

// Desktop-session services: notifications, the pointer, per-user folders, the
// clipboard, tray icons and global shortcuts. Main thread only.
class IDesktop {
public:
    virtual ~IDesktop() = default;

    // Shows a notification at once; empty parts are left out. Nothing when the
    // session has no notification service.
    virtual void Notify(const std::string& name, const std::string& title, const std::string& body) = 0;

    // Screen coordinates of the main screen, y downwards; nothing without a pointer.
    virtual std::optional<TPointerPosition> PointerPosition() const = 0;

    // The user's folder of that kind, created when missing.
    virtual std::string UserDirectory(TUserDirectory kind) = 0;

    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string ClipboardText() = 0;
    virtual bool ClipboardHasText() = 0;
    virtual bool ClipboardHasImage() = 0;

    // A new tray icon, not shown yet. Without a tray on the desktop it is
    // kept all the same and shows once a tray appears.
    virtual std::unique_ptr<ITrayIcon> CreateTrayIcon() = 0;

    // Claims `key` with exactly the `modifiers` (TKeyModifier bits) for the
    // whole desktop: while the returned object lives, each press runs
    // `onPress` once on the main thread, and no window gets the key. Null when
    // the desktop refuses, because another program holds the combination or
    // the session cannot claim keys; the user is told why on stderr.
    virtual std::unique_ptr<IHotKey> RegisterHotKey(TKey key, unsigned modifiers, std::function<void()> onPress) = 0;
};

// The installed desktop (platform/Platform.h); throws std::logic_error when
// none is.
IDesktop& Desktop();

}  // namespace corvane::platform
