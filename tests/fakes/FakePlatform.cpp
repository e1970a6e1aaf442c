/*
 * Creates one fake per service, hands them to the process-wide platform and keeps pointers through
 * which tests reach them. The destructor uninstalls that platform, so references taken from the
 * accessors must not be used afterwards.
 */
#include "fakes/FakePlatform.h"

#include "platform/Platform.h"

#include <utility>

namespace corvane::fakes {

FakePlatform::FakePlatform() {
    auto application = std::make_unique<FakeApplication>();
    auto dialogs = std::make_unique<FakeDialogs>();
    auto desktop = std::make_unique<FakeDesktop>();
    auto printing = std::make_unique<FakePrinting>();
    // Read before the moves below empty the unique_ptrs; moving ownership leaves each fake at the
    // same address.
    FApplication = application.get();
    FDialogs = dialogs.get();
    FDesktop = desktop.get();
    FPrinting = printing.get();
    FWebBrowserService = std::make_shared<FakeWebBrowserService>();
    platform::InstallPlatform({
        .Application = std::move(application),
        .Dialogs = std::move(dialogs),
        .Desktop = std::move(desktop),
        .Printing = std::move(printing),
        .WebBrowsers = FWebBrowserService,
    });
}

FakePlatform::~FakePlatform() { platform::UninstallPlatform(); }

void FakePlatform::SetDialogs(std::unique_ptr<FakeDialogs> dialogs) {
    // Must come before the move, which nulls the argument. References taken from Dialogs() earlier
    // do not follow to the new fake.
    FDialogs = dialogs.get();
    platform::ReplaceService(&platform::TPlatformServices::Dialogs, std::move(dialogs));
}

void FakePlatform::SetFileWatchers(platform::TFileWatcherFactory factory) {
    platform::ReplaceService(&platform::TPlatformServices::FileWatchers, std::move(factory));
}

void FakePlatform::SetFolderWatchers(platform::TFileWatcherFactory factory) {
    platform::ReplaceService(&platform::TPlatformServices::FolderWatchers, std::move(factory));
}

}  // namespace corvane::fakes
