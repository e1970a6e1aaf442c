#include "fakes/FakePlatform.h"

#include "platform/Application.h"
#include "webview/WebBrowserServices.h"

namespace corvane::fakes {

FakePlatform::FakePlatform() : FWebBrowserService(std::make_shared<FakeWebBrowserService>()) {
    auto application = std::make_unique<FakeApplication>();
    FApplication = application.get();
    platform::SetApplication(std::move(application));
    auto dialogs = std::make_unique<FakeDialogs>();
    FDialogs = dialogs.get();
    platform::SetDialogs(std::move(dialogs));
    auto desktop = std::make_unique<FakeDesktop>();
    FDesktop = desktop.get();
    platform::SetDesktop(std::move(desktop));
    webview::TZylWynWebBrowserPlatformServices::Current().AddPlatformService(
        webview::IZylWynWebBrowserService::Identity, FWebBrowserService);
}

FakePlatform::~FakePlatform() {
    webview::TZylWynWebBrowserPlatformServices::Current().RemovePlatformService(
        webview::IZylWynWebBrowserService::Identity);
    platform::SetDesktop(nullptr);
    platform::SetDialogs(nullptr);
    platform::SetApplication(nullptr);
}

}  // namespace corvane::fakes
