#pragma once

#include "platform/Lifetime.h"
#include "platform/gtk/Handles.h"
#include "webview/CustomWebBrowser.h"
#include "webview/gtk/OwnPages.h"

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

namespace corvane::webview {

class TZylWynCustomWebBrowser;

// The WebKitGTK view behind a web view component: one WebKitWebView with its
// own user content manager, the URL notice handler "bridge" and one custom
// bridge whose string messages from the top frame of an own page reach the
// bridge object.
class TZylWynGtkWebBrowser final : public IZylWynCustomWebBrowser {
public:
    // With `safeGraphics`, the page is drawn without accelerated compositing.
    TZylWynGtkWebBrowser(TZylWynCustomWebBrowser& component, std::shared_ptr<TGtkOwnPages> ownPages,
                         bool safeGraphics);
    ~TZylWynGtkWebBrowser() override;
    TZylWynGtkWebBrowser(const TZylWynGtkWebBrowser&) = delete;
    TZylWynGtkWebBrowser& operator=(const TZylWynGtkWebBrowser&) = delete;

    void SetUserAgent(const std::string& value) override;
    std::string GetUserAgent() const override;
    void SetURL(const std::string& value) override { FURL = value; }
    std::string GetURL() const override { return FURL; }
    void SetExternalBrowser(bool value) override { FExternalBrowser = value; }
    bool GetExternalBrowser() const override { return FExternalBrowser; }
    void SetEnableContextMenu(bool) override {}
    bool GetEnableContextMenu() const override { return false; }
    void SetEnableShowDebugConsole(bool value) override;
    bool GetEnableShowDebugConsole() const override;
    void SetEnableAcceleratorKeys(bool) override {}
    bool GetEnableAcceleratorKeys() const override { return false; }
    void SetEnabled(bool value) override;

    void Navigate(const std::string& url) override;
    void Navigate() override { Navigate(FURL); }
    void LoadHTML(const std::string& html) override;
    void LoadFile(const std::string& path) override;
    void GoForward() override;
    void GoBack() override;
    void Reload() override;
    void CloseRequest() override;
    void StopLoading() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;

    void AddBridge(const std::string& name, IZylWynCustomWebBrowserBridge* bridge) override;
    void RemoveBridge(const std::string& name) override;

    void CaptureScreenShot() override;

    void Initialize() override;
    void DeInitialize() override;

    void ClearCache() override {}
    void ShowDebugConsole() override;

    void ExecuteJavaScript(const std::string& script, TZylWynWebBrowserJavaScriptCompleteEvent complete,
                           TNotifyEvent notice) override;

    void* NativeBrowser() const override { return FWebBrowser.get(); }

private:
    struct TMessageRoute;  // the signal side of a registered handler name
    struct TDelegates;     // WebKit's navigation and UI signals
    struct TKeys;          // the editing keys, taken on the toplevel

    // A registered handler name. A custom bridge's handler is in the bridge
    // world and comes with its two scripts; the URL notice handler is in the
    // page's world and has none.
    struct THandler {
        gulong Signal;
        TUserScriptPtr PageWorldScript;
        TUserScriptPtr BridgeWorldScript;
    };

    // The component, or null once it is gone.
    TZylWynCustomWebBrowser* WebControl() const;
    WebKitSettings* Settings() const;

    void RegisterMessageHandler(const std::string& name, bool inBridgeWorld);
    void AddBridgeScripts(const std::string& name, THandler& handler);
    void UnregisterMessageHandler(const std::string& name);
    void ReceiveScriptMessage(const std::string& name, JSCValue* message);
    void ReceiveUrlNotice(JSCValue* body);
    void ReceiveBridgePost(JSCValue* post);

    // Navigation and UI answers (GtkWebBrowserDelegates.cpp).
    void ConnectDelegates();
    bool DecideNavigation(WebKitNavigationPolicyDecision* decision);
    void LoadChanged(WebKitLoadEvent event);
    void LoadFailed(const char* failingUri, const GError* error);
    void SnapshotTaken(cairo_surface_t* image);
    void WebProcessLost(bool outOfMemory);

    // Keyboard (GtkWebBrowserKeys.cpp): follows the toplevel the view is in.
    void ConnectKeys();
    void FollowToplevel();
    void ForgetToplevel();

    TZylWynCustomWebBrowser* FWebControl;
    platform::TLifetime::TToken FWebControlAlive;
    std::shared_ptr<TGtkOwnPages> FOwnPages;
    std::string FSaveURL;
    std::string FURL;
    bool FExternalBrowser = false;
    bool FLoadFailed = false;  // the failure was reported; the finish that follows is not
    bool FReloadedAfterCrash = false;  // until the reloaded page has finished loading
    std::string FCustomBridge;
    IZylWynCustomWebBrowserBridge* FCustomBridgeObject = nullptr;  // not owned
    platform::gtk::TGObjectPtr<WebKitUserContentManager> FContentManager;
    platform::gtk::TWidgetPtr<WebKitWebView> FWebBrowser;
    std::map<std::string, THandler> FMessageHandlers;  // by registered name
    GtkWidget* FToplevel = nullptr;  // whose keys are looked at first; a weak pointer
    platform::TLifetime FLifetime;
};

}  // namespace corvane::webview
