#pragma once

#include "webview/CustomWebBrowser.h"
#include "webview/WebBrowserServices.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::fakes {

// A web view that records what it is asked and completes evaluations when the
// test says so.
class FakeWebBrowser : public webview::IZylWynCustomWebBrowser,
                       public std::enable_shared_from_this<FakeWebBrowser> {
public:
    explicit FakeWebBrowser(webview::TZylWynCustomWebBrowser& component) : Component(component) {}

    void SetUserAgent(const std::string& value) override { FUserAgent = value; }
    std::string GetUserAgent() const override { return FUserAgent; }
    void SetURL(const std::string& value) override { FURL = value; }
    std::string GetURL() const override { return FURL; }
    void SetExternalBrowser(bool value) override { FExternalBrowser = value; }
    bool GetExternalBrowser() const override { return FExternalBrowser; }
    void SetEnableContextMenu(bool value) override { FEnableContextMenu = value; }
    bool GetEnableContextMenu() const override { return FEnableContextMenu; }
    void SetEnableShowDebugConsole(bool value) override { FEnableShowDebugConsole = value; }
    bool GetEnableShowDebugConsole() const override { return FEnableShowDebugConsole; }
    void SetEnableAcceleratorKeys(bool value) override { FEnableAcceleratorKeys = value; }
    bool GetEnableAcceleratorKeys() const override { return FEnableAcceleratorKeys; }
    void SetEnabled(bool value) override { Enabled = value; }

    void Navigate(const std::string& url) override { Navigations.push_back(url); }
    void Navigate() override { Navigations.push_back(FURL); }
    void LoadHTML(const std::string& html) override { Calls.push_back("LoadHTML " + html); }
    void LoadFile(const std::string& path) override { Calls.push_back("LoadFile " + path); }
    void GoForward() override { Calls.push_back("GoForward"); }
    void GoBack() override { Calls.push_back("GoBack"); }
    void Reload() override { Calls.push_back("Reload"); }
    void CloseRequest() override;
    void StopLoading() override { Calls.push_back("StopLoading"); }
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }

    // One custom bridge, as the real view keeps: posts reach only the name stored last.
    void AddBridge(const std::string& name, webview::IZylWynCustomWebBrowserBridge* bridge) override;
    void RemoveBridge(const std::string& name) override;

    void CaptureScreenShot() override { Calls.push_back("CaptureScreenShot"); }
    void Initialize() override { Calls.push_back("Initialize"); }
    void DeInitialize() override { Calls.push_back("DeInitialize"); }
    void ClearCache() override { Calls.push_back("ClearCache"); }
    void ShowDebugConsole() override { Calls.push_back("ShowDebugConsole"); }

    void ExecuteJavaScript(const std::string& script, webview::TZylWynWebBrowserJavaScriptCompleteEvent complete,
                           webview::TNotifyEvent notice) override;
    void* NativeBrowser() const override { return nullptr; }

    // Completes the oldest pending evaluation (or the one at `index`): its event, then its notice.
    void CompleteNext(const std::string& result) { Complete(0, result); }
    void Complete(std::size_t index, const std::string& result);
    std::size_t PendingCount() const { return FPending.size(); }
    std::string PendingScript(std::size_t index) const { return FPending.at(index).Script; }

    // The page posts `text` to the message handler `name`.
    void Post(const std::string& name, const std::string& text);

    // When set, every evaluation completes on a later turn of the main loop
    // with AutoComplete(script).
    std::function<std::string(const std::string& script)> AutoComplete;

    webview::TZylWynCustomWebBrowser& Component;
    std::vector<std::string> Scripts;        // every script asked to evaluate, in order
    std::vector<std::string> Navigations;    // every URL navigated to
    std::vector<std::string> Registrations;  // handler names registered now, in order
    std::vector<std::string> Calls;          // the other operations, by name
    std::string CustomBridge;
    webview::IZylWynCustomWebBrowserBridge* CustomBridgeObject = nullptr;
    bool Enabled = true;  // as last set

private:
    struct TEvaluation {
        unsigned Id;
        std::string Script;
        webview::TZylWynWebBrowserJavaScriptCompleteEvent Complete;
        webview::TNotifyEvent Notice;
    };
    void CompleteEvaluation(std::deque<TEvaluation>::iterator evaluation, const std::string& result);

    std::deque<TEvaluation> FPending;
    unsigned FNextId = 1;
    std::string FUserAgent;
    std::string FURL;
    bool FExternalBrowser = false;
    bool FEnableContextMenu = false;
    bool FEnableShowDebugConsole = false;
    bool FEnableAcceleratorKeys = false;
};

class FakeWebBrowserService : public webview::TZylWynWebBrowserFactoryService {
public:
    void DeleteCookies() override { ++DeleteCookiesCount; }
    void SetOwnPages(webview::TOwnPages) override {}
    void UseSafeGraphics() override {}
    std::shared_ptr<FakeWebBrowser> Last() const { return Created.empty() ? nullptr : Created.back(); }

    // Every fake made, kept so that a test can read one after its component is gone.
    std::vector<std::shared_ptr<FakeWebBrowser>> Created;
    int DeleteCookiesCount = 0;
    bool MakesViews = true;  // false: components get no platform view

protected:
    std::shared_ptr<webview::IZylWynCustomWebBrowser> DoCreateWebBrowser(
        webview::TZylWynCustomWebBrowser& component) override;
};

}  // namespace corvane::fakes
