#include "webview/gtk/GtkWebBrowserService.h"

#include "webview/gtk/GtkWebBrowser.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace corvane::webview {
namespace {

constexpr const char* CpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// GL runs on the GPU only where the kernel offers a render node and the user
// has not asked for software rendering.
bool HasGpu() {
    const char* software = g_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (software && *software && std::string_view(software) != "0") return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace

TZylWynGtkWebBrowserService::TZylWynGtkWebBrowserService() {
    // Without a GPU, GL is a software rasterizer: painting the page's layers
    // through it costs each view some 11 MB more than painting them with the
    // CPU, while compositing, 3D transforms and WebGL work either way. The
    // web process reads the variable as it starts; a value the user set
    // stands.
    if (!g_getenv(CpuPaintingVariable) && !HasGpu()) g_setenv(CpuPaintingVariable, "1", TRUE);
}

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
