/*
 * Gives each host window its page and carries messages between that page and the host. SetUpPage
 * builds the web view, ties a connector to it and navigates last; from then on incoming messages
 * reach DoHandleConnectionMessage, which picks a handler by id. Derived windows extend that method
 * and call this one for the common messages. The destructor takes the parts down in the opposite
 * order and removes the window from the list in ProcessState.
 */
#include "shell/NativeForm.h"

#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Application.h"
#include "services/database/DatabaseHandlers.h"
#include "shell/ProcessState.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace corvane::shell {

// The opener is kept as a bare pointer and not owned; ownership runs the other way, through the
// opener's FOwnedForms. There is no web view or connector until SetUpPage runs.
TCustomNativeForm::TCustomNativeForm(std::unique_ptr<platform::IWindow> window, TCustomNativeForm* opener)
    : FWindow(std::move(window)), FOpener(opener) {}

TCustomNativeForm::~TCustomNativeForm() {
    // Owned windows go without broadcasts, then the connector unregisters its
    // bridge from the still living web view.
    FOwnedForms.clear();
    // The connector was given bare pointers to the web view and the window, so it has to go before
    // both.
    FConnection.reset();
    FWebBrowser.reset();
    auto& windows = ProcessState().Windows;
    // Owned windows have already removed themselves by now. Erasing does nothing if this window
    // was never listed, as when start-up fails early.
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void TCustomNativeForm::SetUpPage(const std::string& url) {
    const TProcessState& state = ProcessState();
    const bool scriptProject = state.Manifest.IsTypescriptOrJavascript;
    // A script project's cover exists but is never placed, so it is never seen.
    if (!scriptProject) FWindow->ShowLoadingCover();
    // A failure part of the way through leaves whatever was already created, so FWebBrowser or
    // FConnection may be null afterwards; other methods test them before use.
    try {
        FWebBrowser = std::make_unique<webview::TZylWynWebBrowser>();
        FWebBrowser->SetParent(FWindow.get());
        if (state.Manifest.IsDebugMode()) {
            // Developer tools exist on this platform; debug mode offers them.
            FWebBrowser->SetEnableShowDebugConsole(true);
        } else {
            FWebBrowser->SetEnableShowDebugConsole(false);
            FWebBrowser->Reload();
        }
        FConnection = std::make_unique<bridge::TCorvaneConnector>();
        FConnection->SetOwnerWindow(FWindow.get());
        FConnection->SetBrowser(FWebBrowser.get());
        FConnection->SetIsTypescript(scriptProject);
        // The call is virtual, so a derived window's override sees the message first. The handler
        // is set before navigation, so that the page's first message finds it.
        FConnection->OnMessage = [this](bridge::TCorvaneConnector& sender, int messageId,
                                        const json::Value& messageData) {
            DoHandleConnectionMessage(sender, messageId, messageData);
        };
        // The command-line switch opens the console whatever the manifest's debug mode says.
        if (state.ShowDebugSwitch) FWebBrowser->ShowDebugConsole();
        FWebBrowser->SetURL(url);
    } catch (const std::exception& error) {
        // The window stays without a working page; the user sees it instead of a cover.
        std::fprintf(stderr, "corvane: the page of a window could not be set up: %s\n", error.what());
        RemoveLoadingCover();
    }
}

// May be called repeatedly, or when no cover was ever shown, because it checks first. Both a
// failed page set-up and a file missing on the server lead here.
void TCustomNativeForm::RemoveLoadingCover() {
    if (FWindow->LoadingCoverShown()) FWindow->RemoveLoadingCover();
}

void TCustomNativeForm::DoHandleConnectionMessage(bridge::TCorvaneConnector& sender, int messageId,
                                                  const json::Value& messageData) {
    // Ids not listed here are ignored without an error, which lets a derived class handle further
    // ids after calling this method.
    switch (messageId) {
    case bridge::NM_WINDOW_SHOW:
    case bridge::NM_WINDOW_CLOSE:
    case bridge::NM_WINDOW_SHOWMODAL:
    case bridge::NM_WINDOW_HIDE:
    case bridge::NM_WINDOW_LOADURL:
        HandleWindowOps(messageId, messageData);
        break;
    case bridge::NM_WINDOW_MSGREG:
        HandleMessageRegister(messageData);
        break;
    case bridge::NM_WINDOW_MSGSEND:
        HandleMessageSend(messageData);
        break;
    case bridge::NM_WINDOW_UPDATE:
        HandleWindowUpdate(messageData);
        break;
    case bridge::NM_WINDOW_MSGALL:
        HandleMessageAll(messageData);
        break;
    case bridge::NM_WINDOW_MSGUNREG:
        HandleMessageUnregister(messageData);
        break;
    case bridge::NM_VERSION_INFO:
        HandleVersionInfo(messageData);
        break;
    case bridge::NM_OPENDEVTOOLS:
        if (FWebBrowser) FWebBrowser->ShowDebugConsole();
        break;
    case bridge::NM_WINDOW_READY:
        HandleWindowReady();
        break;
    case bridge::NM_DB_CONNECT:
    case bridge::NM_DB_GETROWS:
    case bridge::NM_DB_GETFIELDS:
    case bridge::NM_DB_INSERT:
    case bridge::NM_DB_MODIFY:
    case bridge::NM_DB_DELETE:
    case bridge::NM_DB_DESTROY:
    case bridge::NM_DB_STATECHANGE:
    case bridge::NM_DB_EXECSQL:
        // Database requests do not involve the window: the handler gets just the connector and the
        // message.
        services::database::HandleDatabaseMessage(sender, messageId, messageData);
        break;
    default:
        break;
    }
}

// Answers under the same id as the request, telling the page which window it is in. Identities
// that were not set go out as empty strings.
void TCustomNativeForm::HandleWindowReady() {
    if (!FConnection) return;
    json::Value answer = json::Value::MakeObject();
    answer.add("FormClass", json::Value::String(FWebFormClass));
    answer.add("FormID", json::Value::String(FFormID));
    answer.add("HTML", json::Value::String(FWebFormURL));
    FConnection->SendWebMessage(bridge::NM_WINDOW_READY, std::move(answer));
}

// Completes the About request that the main window sends to its page. The box is shared by the
// whole process, so a field missing from the answer leaves the text set earlier in place.
void TCustomNativeForm::HandleVersionInfo(const json::Value& messageData) {
    TForm5& aboutBox = ProcessState().Form5;
    std::string version;
    if (json::GetText(&messageData, "BrowserVersion", version)) aboutBox.SetBrowserVersion(version);
    if (json::GetText(&messageData, "TessalVersion", version)) aboutBox.SetTessalVersion(version);
    aboutBox.SetCorvaneVersion(HostVersion);
    // A modal box must not run inside the page's message callback.
    platform::Application().PostToMainThread([alive = Token()] {
        // If this window is destroyed before the posted call runs, the box is not shown.
        if (!alive.expired()) ProcessState().Form5.ShowModal();
    });
}

}  // namespace corvane::shell
