#pragma once

#include "base/Event.h"
#include "platform/Menu.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::platform {

enum class TWindowState { Normal, Minimized, Maximized };

enum class TPosition {
    Designed, Default, DefaultPosOnly, DefaultSizeOnly,
    ScreenCenter, DesktopCenter, MainFormCenter, OwnerFormCenter
};

enum class TBorderStyle { None, Single, Sizeable, ToolWindow, SizeToolWin };

// Title-bar buttons, as bits.
enum TBorderIcon : unsigned {
    biSystemMenu = 1u << 0,
    biMinimize = 1u << 1,
    biMaximize = 1u << 2,
    biHelp = 1u << 3,
};

struct TSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A top-level native window whose client area holds a web view with an
// optional loading cover above it. All operations run on the main thread.
class IWindow {
public:
    virtual ~IWindow() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    virtual std::string Caption() const = 0;

    // Outer size (frame included where the window system reports it).
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual TSize Size() const = 0;
    virtual void SetClientSize(TSize size) = 0;

    virtual void SetWindowState(TWindowState state) = 0;
    // `reference` is the window a centring rule centres on (main or owner window); may be null.
    virtual void SetPosition(TPosition rule, const IWindow* reference) = 0;
    virtual void SetBorderStyle(TBorderStyle style) = 0;
    virtual void SetBorderIcons(unsigned icons) = 0;  // TBorderIcon bits
    virtual unsigned BorderIcons() const = 0;
    virtual void SetStayOnTop(bool stayOnTop) = 0;

    virtual void Show() = 0;
    // Shows the window modally and returns when it has closed (nested main loop).
    virtual void ShowModal() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    // Closes as the user would; OnClose runs.
    virtual void Close() = 0;

    // The loading cover: an opaque white layer with the busy cursor over the web view.
    virtual void ShowLoadingCover() = 0;
    virtual void RemoveLoadingCover() = 0;
    virtual bool LoadingCoverShown() const = 0;

    // Replaces the menu bar above the client area; an empty list removes it.
    virtual void SetMenuBar(const std::vector<TMenuItem>& items) = 0;
    // The menu bar above the client area: the one SetMenuBar built, or else a
    // new empty one. It lives as long as the window (or a later SetMenuBar({})).
    virtual IMenu& MenuBar() = 0;
    // A context menu attached to this window; it must not outlive the window.
    virtual std::unique_ptr<IPopupMenu> CreatePopupMenu() = 0;

    // Drags the file or folder at `path` out of the window, to whatever
    // accepts it, from where the pointer is. Only while the first mouse
    // button is held; otherwise nothing happens. Returns at once.
    virtual void StartFileDrag(const std::string& path) = 0;

    // A button across the top of the client area (popup windows' close button).
    virtual void AddTopButton(const std::string& text, std::function<void()> onClick) = 0;

    // Events, raised on the main thread.
    base::TEvent<> OnShown;
    base::TEvent<> OnClose;    // the window is closing (user or Close())
    base::TEvent<> OnResized;  // outer size changed
};

}  // namespace corvane::platform
