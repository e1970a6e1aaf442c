#pragma once

#include "fakes/FakeApplication.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakePrinting.h"
#include "fakes/FakeWebBrowser.h"
#include "platform/FileWatcher.h"

#include <memory>

namespace corvane::fakes {

// Installs fakes as the process's platform services for the lifetime of the
// object (no file watcher unless a test sets one). Declare it before anything
// that uses them, so that it goes last.
class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeApplication& App() { return *FApplication; }
    FakeDialogs& Dialogs() { return *FDialogs; }
    FakeDesktop& Desktop() { return *FDesktop; }
    FakePrinting& Printing() { return *FPrinting; }
    FakeWebBrowserService& WebBrowserService() { return *FWebBrowserService; }
    // The web view made last.
    std::shared_ptr<FakeWebBrowser> LastWebBrowser() const { return FWebBrowserService->Last(); }

    // Replace one installed service for the rest of the test.
    void SetDialogs(std::unique_ptr<FakeDialogs> dialogs);
    void SetFileWatchers(platform::TFileWatcherFactory factory);
    void SetFolderWatchers(platform::TFileWatcherFactory factory);

private:
    // Owned by the installed platform.
    FakeApplication* FApplication;
    FakeDialogs* FDialogs;
    FakeDesktop* FDesktop;
    FakePrinting* FPrinting;
    std::shared_ptr<FakeWebBrowserService> FWebBrowserService;
};

}  // namespace corvane::fakes
