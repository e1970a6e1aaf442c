#pragma once

#include <optional>
#include <string>

namespace corvane::platform {

enum class TUserDirectory { AppData, Desktop, Documents, Downloads, Music, Pictures, Videos };

struct TPointerPosition {
    double X = 0;
    double Y = 0;
};

// Desktop-session services: notifications, the pointer, per-user folders and
// the clipboard. Main thread only.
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
};

// The installed desktop (platform/Platform.h); throws std::logic_error when
// none is.
IDesktop& Desktop();

}  // namespace corvane::platform
