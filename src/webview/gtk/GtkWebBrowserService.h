#pragma once

#include "webview/WebBrowserServices.h"
#include "webview/gtk/OwnPages.h"

#include <memory>

namespace corvane::webview {

// Builds the WebKitGTK implementation for each web view component.
class TZylWynGtkWebBrowserService final : public TZylWynWebBrowserFactoryService {
public:
    // Chooses how pages are painted for this machine's graphics; made before
    // the first web process starts.
    TZylWynGtkWebBrowserService();

    // Clears the cookies and the cache of the process's web context.
    void DeleteCookies() override;
    void SetOwnPages(TOwnPages pages) override;
    void UseSafeGraphics() override;

protected:
    std::shared_ptr<IZylWynCustomWebBrowser> DoCreateWebBrowser(TZylWynCustomWebBrowser& component) override;

private:
    std::shared_ptr<TGtkOwnPages> FOwnPages = std::make_shared<TGtkOwnPages>();  // shared with every view made
    bool FSafeGraphics = false;
};

}  // namespace corvane::webview
