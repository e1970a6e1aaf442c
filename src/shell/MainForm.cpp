/*
 * Starts the application's main window and runs its menu and update handling. The constructor sets
 * up the window and calls FormCreate, which loads the manifest and content, starts the local
 * server and only then opens the start page on that server's port. Results go into the shared
 * ProcessState, which the later steps, the menu actions and the other windows read. Page messages
 * pass through the base class first, then update messages go to the updater, which reports back to
 * the page over the same connection.
 */
#include "shell/MainForm.h"

#include "bridge/Protocol.h"
#include "package/Manifest.h"
#include "package/PayloadReader.h"
#include "package/ResourceFolder.h"
#include "package/WebResourceArchive.h"
#include "platform/Application.h"
#include "platform/Platform.h"
#include "server/FolderContent.h"
#include "server/ResourceCache.h"
#include "shell/DefaultMenu.h"
#include "shell/ProcessState.h"
#include "shell/WindowSettings.h"
#include "services/update/UpdateHandlers.h"
#include "webview/WebBrowserServices.h"

#include <chrono>
#include <cstdio>
#include <optional>

namespace corvane::shell {

namespace {
// Applies before the manifest is read; ApplyWindowSettings runs later and works on a window that
// already has this size.
constexpr platform::TSize DesignedClientSize{640, 480};
// Our own help pages, opened in the user's browser.
constexpr const char* ScriptProjectHelpAddress = "https://corvane.dev/help/faq";
constexpr const char* FrameworkProjectHelpAddress = "https://corvane.dev/help/support";
constexpr const char* UnknownVersion = "Unable to get version";
}  // namespace

// The main window has no opener, hence the null. If FormCreate throws, ~TForm4 does not run, but
// the members and the base class are still destroyed, and the base destructor takes the window off
// the list.
TForm4::TForm4() : TCustomNativeForm(platform::Application().CreateWindow(), nullptr) {
    FWindow->SetClientSize(DesignedClientSize);
    FWindow->OnClose = [] { platform::Application().Terminate(); };
    FormCreate();
}

// The body runs before any member or the base class is destroyed, so the server stops while the
// window and web view still exist.
TForm4::~TForm4() {
    // The server's threads must not outlive the window that owns it.
    if (IdHTTPServer1) IdHTTPServer1->Stop();
}

std::shared_ptr<const server::IContentSource> TForm4::LoadPayloadAndManifest() {
    TProcessState& state = ProcessState();
    std::optional<std::string> payload = package::ReadPayload();
    // A missing payload and one that does not open as an archive end start-up with the same error,
    // naming the manifest entry.
    if (!payload) throw package::TStartupError::ResourceNotFound(package::ManifestEntryName);
    state.Payload = std::make_shared<const std::string>(std::move(*payload));
    state.Archive = package::TWebResourceArchive::Open(state.Payload);
    if (!state.Archive) throw package::TStartupError::ResourceNotFound(package::ManifestEntryName);
    state.Manifest = package::ReadManifest(*state.Archive);
    // Shares the payload bytes with ProcessState through the shared pointer.
    return std::make_shared<const server::TResourceCache>(state.Payload);
}

std::shared_ptr<const server::IContentSource> TForm4::LoadFolderAndManifest() {
    TProcessState& state = ProcessState();
    // The archive must be in place first, because the manifest is read out of it.
    state.Archive = std::make_unique<package::TResourceFolder>(state.DevFolder);
    state.Manifest = package::ReadManifest(*state.Archive);
    // Development always offers the Web Inspector.
    state.Manifest.DebugMode = "enabled";
    FDevReload = std::make_unique<TDevReload>(state.DevFolder);
    // A folder that cannot be watched is not fatal: the application runs on, without reloading.
    if (!FDevReload->Watching())
        std::fprintf(stderr, "corvane: %s cannot be watched; pages will not reload on changes.\n",
                     state.DevFolder.c_str());
    // The server gets a folder object of its own, since state.Archive has a single owner and
    // belongs to the main thread.
    return std::make_shared<const server::TFolderContent>(
        std::make_shared<const package::TResourceFolder>(state.DevFolder));
}

// The order matters: the manifest decides on updater, menu and window settings, and the server
// must run before the page address can be built.
void TForm4::FormCreate() {
    TProcessState& state = ProcessState();
    state.Random.seed(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));

    // Either loader also fills state.Archive and state.Manifest, which everything below reads.
    const auto content = state.DevFolder.empty() ? LoadPayloadAndManifest() : LoadFolderAndManifest();
    // Run from its folder, the application has no executable of its own: an
    // installed update would replace the shared host.
    if (state.DevFolder.empty()) CreateUpdater();
    if (state.Manifest.IsDebugMode()) BuildDefaultMenu();

    ApplyWindowSettings(*this, package::ReadWindowSettings(*state.Archive, state.Manifest.MainForm), true, this);

    IdHTTPServer1 = std::make_unique<server::TResourceServer>(content);
    // A missing file means the page will not take the cover away itself.
    IdHTTPServer1->OnNotFound = [alive = Token(), this] {
        // Only the main thread touches the window. The token is checked inside the posted call,
        // because the window may be gone by the time it runs.
        platform::Application().PostToMainThread([alive, this] {
            if (!alive.expired()) RemoveLoadingCover();
        });
    };
    // OnNotFound is set before the server starts, and the port is read after it. Both page origins
    // are built from ServerPort, which is 0 until then.
    IdHTTPServer1->Start(state.Random);
    state.ServerPort = IdHTTPServer1->Port();
    // Before the first web view: which pages are the server's own, and the
    // cookie that their requests carry.
    platform::WebBrowsers()->SetOwnPages({{state.MainPageOrigin(), state.FurtherPageOrigin()},
                                          server::TResourceServer::AccessCookieName, IdHTTPServer1->AccessToken()});
    // Either source is enough, so the manifest cannot turn off what the command line asked for.
    if (state.SafeGraphicsSwitch || state.Manifest.SafeGraphics) platform::WebBrowsers()->UseSafeGraphics();

    // The list holds a bare pointer; the base destructor removes it.
    state.Windows.push_back(this);

    SetUpPage(state.MainPageOrigin() + "/" + state.Manifest.ProjectHTML);
}

// Needs the loaded manifest, which supplies the update key.
void TForm4::CreateUpdater() {
    // The executable's path is taken now: after an update it names the new file.
    ZylWynAppUpdate1 = std::make_unique<services::TZylWynAppUpdate>(
        services::CreateCurlDownloader(), services::ProcessUpdateEnvironment(ProcessState().Manifest.UpdatePublicKey));
    ZylWynAppUpdate1->OnAppRestart = [this](bool& allow) { ZylWynAppUpdate1AppRestart(allow); };
    // Progress is dropped while there is no connection, as before SetUpPage has created one. The
    // updater is a member of this class, so it is destroyed before the base class's FConnection.
    ZylWynAppUpdate1->OnFileProgress = [this](const std::string& fileName, std::int64_t position, std::int64_t size) {
        if (FConnection)
            FConnection->SendWebMessage(bridge::NM_UPDATE_PROGRESS,
                                        services::UpdateProgressMessage(fileName, position, size));
    };
}

// Refuses the restart in every case, even when no page is connected to be told.
void TForm4::ZylWynAppUpdate1AppRestart(bool& allow) {
    allow = false;
    if (FConnection) FConnection->SendWebMessage(bridge::NM_UPDATE_INSTALL, json::Value::MakeObject());
}

void TForm4::DoHandleConnectionMessage(bridge::TCorvaneConnector& sender, int messageId,
                                       const json::Value& messageData) {
    TCustomNativeForm::DoHandleConnectionMessage(sender, messageId, messageData);
    // Relies on the update ids forming one unbroken range from NM_UPDATE_CHECK to
    // NM_UPDATE_RESTART. When the application runs from its folder there is no updater, and these
    // messages get no answer here.
    if (ZylWynAppUpdate1 && messageId >= bridge::NM_UPDATE_CHECK && messageId <= bridge::NM_UPDATE_RESTART)
        services::DoHandleAutoUpdate(*ZylWynAppUpdate1, sender, messageId, messageData);
}

void TForm4::BuildDefaultMenu() {
    const package::TManifest& manifest = ProcessState().Manifest;
    // The callbacks are matched by position: reload, minimize, close, About, support.
    FWindow->SetMenuBar(shell::BuildDefaultMenu(LocalizedTexts(manifest.AppLanguage),
                                                manifest.IsTypescriptOrJavascript,
                                                {[this] { Reload1Click(); }, [this] { Minimize1Click(); },
                                                 [this] { Minimize2Click(); }, [this] { About1Click(); },
                                                 [this] { SupportCenter1Click(); }}));
}

void TForm4::Reload1Click() {
    if (FWebBrowser) FWebBrowser->Reload();
}

void TForm4::Minimize1Click() {
    // Minimizing a minimized window changes nothing.
    FWindow->SetWindowState(platform::TWindowState::Minimized);
}

// Closes the window, despite the name; for the main window that ends the application.
void TForm4::Minimize2Click() { FWindow->Close(); }

// Script projects show their box at once from the manifest. Otherwise the page is asked for its
// versions, and the box appears when HandleVersionInfo receives the answer. Without a page to ask,
// the box opens with placeholder texts.
void TForm4::About1Click() {
    TProcessState& state = ProcessState();
    if (state.Manifest.IsTypescriptOrJavascript) {
        state.Form3.SetCorvaneVersion(state.Manifest.PackagerVersion);
        state.Form3.ShowModal(FWindow.get());
    } else if (FWebBrowser && FConnection) {
        // The page answers with its versions (message 14), which shows the full box.
        FConnection->SendWebMessage(bridge::NM_VERSION_GET, json::Value::MakeObject());
    } else {
        state.Form5.SetCorvaneVersion(HostVersion);
        state.Form5.SetTessalVersion(UnknownVersion);
        state.Form5.SetBrowserVersion(UnknownVersion);
        state.Form5.SetCaption(LocalizedTexts(state.Manifest.AppLanguage).About);
        state.Form5.ShowModal();
    }
}

void TForm4::SupportCenter1Click() {
    platform::Application().Opener().OpenUri(ProcessState().Manifest.IsTypescriptOrJavascript
                                                 ? ScriptProjectHelpAddress
                                                 : FrameworkProjectHelpAddress);
}

}  // namespace corvane::shell
