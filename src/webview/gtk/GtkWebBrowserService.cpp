#include "webview/gtk/GtkWebBrowserService.h"

#include "webview/gtk/GtkWebBrowser.h"

#include <utility>

namespace corvane::webview {

void TZylWynGtkWebBrowserService::DeleteCookies() {
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(webkit_web_context_get_default());
    const auto kinds = static_cast<WebKitWebsiteDataTypes>(
        WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE);
    webkit_website_data_manager_clear(data, kinds, 0, nullptr, nullptr, nullptr);
}

void TZylWynGtkWebBrowserService::SetOwnPages(TOwnPages pages) { FOwnPages->Set(std::move(pages)); }

void TZylWynGtkWebBrowserService::UseSafeGraphics() {
    // WebKit reads this as it starts its web process, which inherits it.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);
    FSafeGraphics = true;
}

std::shared_ptr<IZylWynCustomWebBrowser> TZylWynGtkWebBrowserService::DoCreateWebBrowser(
    TZylWynCustomWebBrowser& component) {
    return std::make_shared<TZylWynGtkWebBrowser>(component, FOwnPages, FSafeGraphics);
}

}  // namespace corvane::webview
