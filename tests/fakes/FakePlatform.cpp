#include "fakes/FakePlatform.h"

#include "platform/Application.h"
#include "webview/WebBrowserServices.h"

namespace corvane::fakes {

FakePlatform::FakePlatform() : FWebBrowserService(std::make_shared<FakeWebBrowserService>()) {
    auto application = std::make_unique<FakeApplication>();
    FApplication = application.get();
    platform::SetApplication(std::move(application));
    webview::TZylWynWebBrowserPlatformServices::Current().AddPlatformService(
        webview::IZylWynWebBrowserService::Identity, FWebBrowserService);
}

FakePlatform::~FakePlatform() {
    webview::TZylWynWebBrowserPlatformServices::Current().RemovePlatformService(
        webview::IZylWynWebBrowserService::Identity);
    platform::SetApplication(nullptr);
}

}  // namespace corvane::fakes
