#pragma once

#include "bridge/Connector.h"
#include "json/Value.h"
#include "platform/Lifetime.h"
#include "platform/Window.h"
#include "webview/WebBrowser.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::shell {

// A host window: one page in its own web view, with the connector that links
// the page to the host, and the identities by which pages address windows.
class TCustomNativeForm {
public:
    TCustomNativeForm(std::unique_ptr<platform::IWindow> window, TCustomNativeForm* opener);
    virtual ~TCustomNativeForm();
    TCustomNativeForm(const TCustomNativeForm&) = delete;
    TCustomNativeForm& operator=(const TCustomNativeForm&) = delete;

    platform::IWindow& Window() const { return *FWindow; }
    TCustomNativeForm* Opener() const { return FOpener; }
    webview::TZylWynWebBrowser* WebBrowser() const { return FWebBrowser.get(); }
    bridge::TCorvaneConnector* Connection() const { return FConnection.get(); }

    const std::string& FormID() const { return FFormID; }
    void SetFormID(std::string value) { FFormID = std::move(value); }
    const std::string& WebFormURL() const { return FWebFormURL; }
    void SetWebFormURL(std::string value) { FWebFormURL = std::move(value); }
    const std::string& WebFormClass() const { return FWebFormClass; }
    void SetWebFormClass(std::string value) { FWebFormClass = std::move(value); }

    // Every page message the connector does not handle itself.
    virtual void DoHandleConnectionMessage(bridge::TCorvaneConnector& sender, int messageId,
                                           const json::Value& messageData);

    // The loading cover (framework projects), the web view and the connector,
    // then navigation to `url`. A failure only takes the cover away.
    void SetUpPage(const std::string& url);
    void RemoveLoadingCover();

    platform::TLifetime::TToken Token() const { return FLifetime.Token(); }

    // Builds a further window owned by `owner`: hidden, in the window list,
    // broadcasting when it is shown, closes or is resized.
    static TCustomNativeForm& CreateNew(TCustomNativeForm& owner);
    // The windows this one opened, in the order it opened them.
    const std::vector<std::unique_ptr<TCustomNativeForm>>& OwnedForms() const { return FOwnedForms; }

protected:
    void HandleWindowReady();
    void HandleVersionInfo(const json::Value& messageData);
    void HandleWindowOps(int messageId, const json::Value& messageData);
    void HandleWindowUpdate(const json::Value& messageData);
    void HandleMessageRegister(const json::Value& messageData);
    void HandleMessageSend(const json::Value& messageData);
    void HandleMessageAll(const json::Value& messageData);
    void HandleMessageUnregister(const json::Value& messageData);


    // Declared in creation order; released in reverse.
    std::unique_ptr<platform::IWindow> FWindow;
    TCustomNativeForm* FOpener;
    std::string FFormID;
    std::string FWebFormURL;
    std::string FWebFormClass;
    std::unique_ptr<webview::TZylWynWebBrowser> FWebBrowser;
    std::unique_ptr<bridge::TCorvaneConnector> FConnection;
    // Released first: destroying a window destroys the windows it opened.
    std::vector<std::unique_ptr<TCustomNativeForm>> FOwnedForms;
    platform::TLifetime FLifetime;

private:
    struct TWindowRequest;
    void CreateRequestedWindow(const TWindowRequest& request);
    void ReleaseOwnedForm(TCustomNativeForm* form);
    void HookBroadcasts();
    void CloseFurtherWindow();
};

}  // namespace corvane::shell
