/*
 * Keeps the process's platform services in one bundle and hands them out. Installing or
 * uninstalling swaps the whole bundle, and the accessors look it up anew on each call. A missing
 * service throws std::logic_error, except for the two watcher factories, where the caller gets
 * null.
 */
#include "platform/Platform.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace corvane::platform {

namespace {

TPlatformServices& Installed() {
    static TPlatformServices installed;
    return installed;
}

template <typename P>
const P& Require(const P& service, const char* what) {
    // Tests either kind of smart pointer, and returns it by reference since a unique_ptr cannot be
    // copied.
    if (!service) throw std::logic_error(std::string("The platform has no ") + what + " installed.");
    return service;
}

}  // namespace

void InstallPlatform(TPlatformServices services) {
    // The earlier bundle goes only once the new one is in place.
    const TPlatformServices earlier = std::exchange(Installed(), std::move(services));
}

TPlatformServices UninstallPlatform() { return std::exchange(Installed(), {}); }

IApplication& Application() { return *Require(Installed().Application, "application"); }

IDialogs& Dialogs() { return *Require(Installed().Dialogs, "dialogs"); }

IDesktop& Desktop() { return *Require(Installed().Desktop, "desktop"); }

IPrinting& Printing() { return *Require(Installed().Printing, "printing service"); }

std::unique_ptr<IFileWatcher> CreateFileWatcher(const std::string& path, std::function<void()> onChange) {
    const TFileWatcherFactory& factory = Installed().FileWatchers;
    return factory ? factory(path, std::move(onChange)) : nullptr;
}

std::unique_ptr<IFileWatcher> CreateFolderWatcher(const std::string& path, std::function<void()> onChange) {
    const TFileWatcherFactory& factory = Installed().FolderWatchers;
    return factory ? factory(path, std::move(onChange)) : nullptr;
}

std::shared_ptr<webview::IZylWynWebBrowserService> WebBrowsers() {
    // Copies the shared_ptr, so the service stays alive for the caller even after the bundle is
    // released.
    return Require(Installed().WebBrowsers, "web view service");
}

}  // namespace corvane::platform
