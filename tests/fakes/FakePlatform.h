#pragma once

#include "fakes/FakeApplication.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeWebBrowser.h"

#include <memory>

namespace corvane::fakes {

// Installs a FakeApplication as the process's platform and a FakeWebBrowserService
// as its web view service for the lifetime of the object. Declare it before
// anything that uses them, so that it goes last.
class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeApplication& App() { return *FApplication; }
    FakeDialogs& Dialogs() { return *FDialogs; }
    FakeDesktop& Desktop() { return *FDesktop; }
    FakeWebBrowserService& WebBrowserService() { return *FWebBrowserService; }
    // The web view made last.
    std::shared_ptr<FakeWebBrowser> LastWebBrowser() const { return FWebBrowserService->Last(); }

private:
    // Owned by the platform layer while installed.
    FakeApplication* FApplication;
    FakeDialogs* FDialogs;
    FakeDesktop* FDesktop;
    std::shared_ptr<FakeWebBrowserService> FWebBrowserService;
};

}  // namespace corvane::fakes
