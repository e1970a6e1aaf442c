#pragma once

#include "webview/WebBrowserServices.h"

namespace corvane::webview {

// Builds the WebKitGTK implementation for each web view component.
class TZylWynGtkWebBrowserService final : public TZylWynWebBrowserFactoryService {
public:
    // Clears the cookies and the cache of the process's web context.
    void DeleteCookies() override;

protected:
    std::shared_ptr<IZylWynCustomWebBrowser> DoCreateWebBrowser(TZylWynCustomWebBrowser& component) override;
};

}  // namespace corvane::webview
