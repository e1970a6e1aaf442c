#pragma once

#include "platform/Lifetime.h"
#include "platform/Window.h"
#include "webview/WebBrowser.h"

#include <memory>
#include <string>

namespace corvane::webview {

constexpr int mrNone = 0;
constexpr int mrCancel = 2;

// Shows a page in a window of its own. Closing it by its close button, from the
// page or from the window's title bar gives mrCancel.
class TZylWynWebBrowserPopup {
public:
    TZylWynWebBrowserPopup() = default;
    ~TZylWynWebBrowserPopup();
    TZylWynWebBrowserPopup(const TZylWynWebBrowserPopup&) = delete;
    TZylWynWebBrowserPopup& operator=(const TZylWynWebBrowserPopup&) = delete;

    // A modal popup returns its result once closed; otherwise mrNone at once.
    int Open(const std::string& url, bool modal);
    // Ends the modal loop with `result`, or closes the modeless window.
    void Close(int result);

    void SetPosition(platform::TPosition position) { FPosition = position; }
    void SetWidth(int width) { FWidth = width; }
    void SetHeight(int height) { FHeight = height; }
    void SetCloseButton(bool closeButton) { FCloseButton = closeButton; }
    void SetCloseButtonText(const std::string& text) { FCloseButtonText = text; }
    void SetExternalBrowser(bool externalBrowser) { FExternalBrowser = externalBrowser; }

    base::TEvent<TZylWynCustomWebBrowserBeforeNavigateParams&> OnBeforeNavigate;
    base::TEvent<const TZylWynCustomWebBrowserNavigateCompleteParams&> OnNavigateComplete;
    TNotifyEvent OnClose;

private:
    void DoClose();
    void ReleaseForm();

    bool FModal = false;
    std::unique_ptr<platform::IWindow> FWebBrowserForm;
    std::unique_ptr<TZylWynWebBrowser> FWebBrowser;
    platform::TPosition FPosition = platform::TPosition::ScreenCenter;
    int FWidth = 640;
    int FHeight = 480;
    bool FCloseButton = false;
    std::string FCloseButtonText;
    bool FExternalBrowser = false;
    int FModalResult = mrNone;
    unsigned FOpenCount = 0;  // tells a late release of an earlier window apart
    platform::TLifetime FLifetime;  // last: expires first
};

}  // namespace corvane::webview
