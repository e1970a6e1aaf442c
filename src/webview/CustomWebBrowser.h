#pragma once

#include "base/Event.h"

#include <string>
#include <string_view>

namespace corvane::webview {

// Receives the texts a page posts to a registered bridge. Implemented by the
// host's bridge object; the web view holds it without owning it.
class IZylWynCustomWebBrowserBridge {
public:
    virtual ~IZylWynCustomWebBrowserBridge() = default;
    virtual std::string GetObjectMessage() const = 0;
    virtual void SetObjectMessage(std::string_view value) = 0;
};

struct TZylWynCustomWebBrowserBeforeNavigateParams {
    std::string URL;
    bool Cancel = false;
};

struct TZylWynCustomWebBrowserNavigateCompleteParams {
    std::string URL;
    bool Success = true;
    int ErrorCode = 0;
};

// Receives an evaluation's result as text: numbers (and Booleans as "1"/"0")
// in their text form, strings as they are, empty for anything else.
using TZylWynWebBrowserJavaScriptCompleteEvent = base::TEvent<const std::string& /*result*/>;
using TNotifyEvent = base::TEvent<>;

// The platform side of a web view. The component calls it on the main thread
// only; the implementation raises the component's events on the main thread.
class IZylWynCustomWebBrowser {
public:
    virtual ~IZylWynCustomWebBrowser() = default;

    virtual void SetUserAgent(const std::string& value) = 0;
    virtual std::string GetUserAgent() const = 0;
    virtual void SetURL(const std::string& value) = 0;
    virtual std::string GetURL() const = 0;
    virtual void SetExternalBrowser(bool value) = 0;
    virtual bool GetExternalBrowser() const = 0;
    virtual void SetEnableContextMenu(bool value) = 0;
    virtual bool GetEnableContextMenu() const = 0;
    virtual void SetEnableShowDebugConsole(bool value) = 0;
    virtual bool GetEnableShowDebugConsole() const = 0;
    virtual void SetEnableAcceleratorKeys(bool value) = 0;
    virtual bool GetEnableAcceleratorKeys() const = 0;
    // A disabled view takes no mouse clicks.
    virtual void SetEnabled(bool value) = 0;

    virtual void Navigate(const std::string& url) = 0;
    virtual void Navigate() = 0;  // the current URL
    virtual void LoadHTML(const std::string& html) = 0;
    virtual void LoadFile(const std::string& path) = 0;
    virtual void GoForward() = 0;
    virtual void GoBack() = 0;
    virtual void Reload() = 0;
    virtual void CloseRequest() = 0;
    virtual void StopLoading() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;

    virtual void AddBridge(const std::string& name, IZylWynCustomWebBrowserBridge* bridge) = 0;
    virtual void RemoveBridge(const std::string& name) = 0;

    // Raises the component's OnCaptureScreenShot with PNG bytes.
    virtual void CaptureScreenShot() = 0;

    // Puts the native view into the component's window / tears it down.
    virtual void Initialize() = 0;
    virtual void DeInitialize() = 0;

    virtual void ClearCache() = 0;
    virtual void ShowDebugConsole() = 0;

    // Evaluates `script`; on completion (also after a failure) calls `complete`
    // with the result text, then `notice`. Either may be empty.
    virtual void ExecuteJavaScript(const std::string& script,
                                   TZylWynWebBrowserJavaScriptCompleteEvent complete,
                                   TNotifyEvent notice) = 0;

    // The native view object (a WebKitWebView* on GTK), or null.
    virtual void* NativeBrowser() const = 0;
};

}  // namespace corvane::webview
