#pragma once

#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/FileWatcher.h"
#include "platform/Printing.h"

#include <memory>
#include <utility>

namespace corvane::webview {
// Declared by the web view layer, which builds on this one: the platform only
// holds the service and hands it out.
class IZylWynWebBrowserService;
}  // namespace corvane::webview

namespace corvane::platform {

// Every platform service of the process, installed as one bundle: by main at
// start, by a test's fake platform, and released at exit. Members start empty,
// so a bundle names only the services it has.
struct TPlatformServices {
    std::unique_ptr<IApplication> Application{};  // first, so that it is released last
    std::unique_ptr<IDialogs> Dialogs{};
    std::unique_ptr<IDesktop> Desktop{};
    TFileWatcherFactory FileWatchers{};  // empty: no early file notices
    TFileWatcherFactory FolderWatchers{};  // empty: no folder notices
    std::unique_ptr<IPrinting> Printing{};
    // Shared, so that a web view component can hand its view back to the
    // service that made it, if that service is still there.
    std::shared_ptr<webview::IZylWynWebBrowserService> WebBrowsers{};
};

// Installs `services` in place of the bundle installed before, which is then
// released, its members in reverse order. Main thread only, while no other
// thread uses the platform.
void InstallPlatform(TPlatformServices services);

// Takes the installed bundle out and hands it back, leaving nothing installed.
TPlatformServices UninstallPlatform();

// Replaces one service of the installed bundle, as a test puts in its own fake:
// ReplaceService(&TPlatformServices::Dialogs, std::move(dialogs)).
template <typename TMember, typename TValue>
void ReplaceService(TMember TPlatformServices::*member, TValue value) {
    TPlatformServices services = UninstallPlatform();
    services.*member = std::move(value);
    InstallPlatform(std::move(services));
}

// The installed web view service; throws std::logic_error when none is.
std::shared_ptr<webview::IZylWynWebBrowserService> WebBrowsers();

}  // namespace corvane::platform
