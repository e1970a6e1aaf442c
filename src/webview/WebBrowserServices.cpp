#include "webview/WebBrowserServices.h"

#include <algorithm>

namespace corvane::webview {

std::shared_ptr<IZylWynCustomWebBrowser> TZylWynWebBrowserFactoryService::CreateWebBrowser(
    TZylWynCustomWebBrowser& component) {
    auto webBrowser = DoCreateWebBrowser(component);
    if (webBrowser) FWebBrowsers.push_back(webBrowser);
    return webBrowser;
}

void TZylWynWebBrowserFactoryService::DestroyWebBrowser(const std::shared_ptr<IZylWynCustomWebBrowser>& webBrowser) {
    std::erase(FWebBrowsers, webBrowser);
}

}  // namespace corvane::webview
