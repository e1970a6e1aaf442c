/*
 * Keeps two registries: the web view implementations a factory has made, and the platform services
 * filed by identity. A web view is built by the platform subclass, then held here until it is
 * destroyed through the same factory. WebBrowserService joins the two by looking up the installed
 * service, so one must be added before it is asked for.
 */
#include "webview/WebBrowserServices.h"

#include <algorithm>

namespace corvane::webview {

std::shared_ptr<IZylWynCustomWebBrowser> TZylWynWebBrowserFactoryService::CreateWebBrowser(
    TZylWynCustomWebBrowser& component) {
    auto webBrowser = DoCreateWebBrowser(component);
    // A null result still goes back to the caller but is not kept, so Count covers real views
    // only.
    if (webBrowser) FWebBrowsers.push_back(webBrowser);
    return webBrowser;
}

void TZylWynWebBrowserFactoryService::DestroyWebBrowser(const std::shared_ptr<IZylWynCustomWebBrowser>& webBrowser) {
    // Matches by pointer; an unknown one changes nothing. The view itself lives on while others
    // share it.
    std::erase(FWebBrowsers, webBrowser);
}

TZylWynWebBrowserPlatformServices& TZylWynWebBrowserPlatformServices::Current() {
    static TZylWynWebBrowserPlatformServices current;
    return current;
}

// One service per identity: adding again replaces the earlier one.
void TZylWynWebBrowserPlatformServices::AddPlatformService(const std::string& identity,
                                                           std::shared_ptr<IZylWynPlatformService> service) {
    auto found = std::ranges::find(FServices, identity, &decltype(FServices)::value_type::first);
    if (found != FServices.end()) {
        found->second = std::move(service);
    } else {
        FServices.emplace_back(identity, std::move(service));
    }
}

void TZylWynWebBrowserPlatformServices::RemovePlatformService(const std::string& identity) {
    std::erase_if(FServices, [&](const auto& entry) { return entry.first == identity; });
}

std::shared_ptr<IZylWynPlatformService> TZylWynWebBrowserPlatformServices::GetPlatformService(
    const std::string& identity) const {
    auto found = std::ranges::find(FServices, identity, &decltype(FServices)::value_type::first);
    return found != FServices.end() ? found->second : nullptr;
}

bool TZylWynWebBrowserPlatformServices::SupportsPlatformService(const std::string& identity) const {
    // An identity stored with a null service counts as unsupported.
    return GetPlatformService(identity) != nullptr;
}

std::shared_ptr<IZylWynWebBrowserService> WebBrowserService() {
    // Gives null both when nothing is registered and when the registered object is of another
    // type.
    return std::dynamic_pointer_cast<IZylWynWebBrowserService>(
        TZylWynWebBrowserPlatformServices::Current().GetPlatformService(IZylWynWebBrowserService::Identity));
}

}  // namespace corvane::webview
