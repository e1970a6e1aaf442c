#pragma once

#include "platform/Lifetime.h"
#include "webview/CustomWebBrowser.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>

namespace corvane::platform {
class IWindow;
}

namespace corvane::webview {

struct TZylWynScript {
    std::string FScript;
    TZylWynWebBrowserJavaScriptCompleteEvent FCompleteEvent;
    bool FIsCall = false;  // one call statement whose result nobody wants
};
using TZylWynScriptList = std::deque<TZylWynScript>;

class TZylWynCustomWebBrowser;
class IZylWynWebBrowserService;

// Polls document.readyState through the script queue until the page is complete.
class TZylWynWebBrowserDocumentReadyStateThread {
public:
    explicit TZylWynWebBrowserDocumentReadyStateThread(TZylWynCustomWebBrowser& webBrowser);
    ~TZylWynWebBrowserDocumentReadyStateThread();  // stops and joins
    void Stop();

private:
    void Execute(platform::TLifetime::TToken browserAlive);
    TZylWynCustomWebBrowser* FWebBrowser;
    std::atomic<bool> FStopRequested{false};
    std::thread FThread;
};

// The web view component every host window embeds: a script queue that runs
// one evaluation at a time, bridge registration and navigation, over a platform
// implementation obtained from the installed web view service.
class TZylWynCustomWebBrowser {
public:
    // Throws std::logic_error while no web view service is installed.
    TZylWynCustomWebBrowser();
    virtual ~TZylWynCustomWebBrowser();
    TZylWynCustomWebBrowser(const TZylWynCustomWebBrowser&) = delete;
    TZylWynCustomWebBrowser& operator=(const TZylWynCustomWebBrowser&) = delete;

    // Setting the parent window initializes the platform view inside it.
    void SetParent(platform::IWindow* parent);
    platform::IWindow* Parent() const { return FParent; }

    void SetURL(const std::string& url);
    std::string GetURL() const;
    void Navigate(const std::string& url);
    void Navigate();
    void LoadHTML(const std::string& html);
    void LoadFile(const std::string& path);
    void GoForward();
    void GoBack();
    void Reload();
    void StopLoading();
    bool CanGoBack() const;
    bool CanGoForward() const;
    void CaptureScreenShot();
    void ClearCache();
    void ShowDebugConsole();
    void Initialize();
    void DeInitialize();

    void SetUserAgent(const std::string& value);
    std::string GetUserAgent() const;
    void SetExternalBrowser(bool value);
    void SetEnableContextMenu(bool value);
    bool GetEnableContextMenu() const;
    void SetEnableShowDebugConsole(bool value);
    bool GetEnableShowDebugConsole() const;
    void SetEnableAcceleratorKeys(bool value);
    bool GetEnableAcceleratorKeys() const;
    // A disabled component lets clicks on the page go by.
    void SetEnabled(bool value);
    bool Enabled() const { return FEnabled; }

    void ExecuteJavaScript(std::string script,
                           TZylWynWebBrowserJavaScriptCompleteEvent completeEvent = {},
                           bool immediate = false);
    // Queues one call statement whose result nobody wants. Calls that wait in
    // the queue together run in one evaluation, in order, each in a try block
    // of its own, so that a failing one leaves the others running.
    void QueueScriptCall(std::string call);
    // Waits up to 60001 times 1 ms, processing events, for the result.
    std::string ExecuteJavaScriptSync(const std::string& script);

    void AddBridge(const std::string& name, IZylWynCustomWebBrowserBridge* bridge);
    void RemoveBridge(const std::string& name);
    static std::string GetBridgeCommunicationLayer(const std::string& name);

    void StartDocumentReadyStateThread();
    void StopDocumentReadyStateThread();
    bool Ready() const { return FReady; }
    bool Initialized() const { return FInitialized; }

    IZylWynCustomWebBrowser* Platform() const { return FWebBrowser.get(); }
    void* NativeBrowser() const;
    // Expires when the component is destroyed.
    platform::TLifetime::TToken Token() const { return FLifetime.Token(); }

    // Raisers, called by the platform implementation on the main thread.
    void DoDocumentComplete();
    void DoCloseForm();
    void DoCaptureScreenShot(const std::string& png);
    void DoBeforeNavigate(TZylWynCustomWebBrowserBeforeNavigateParams& params);
    void DoNavigateComplete(const TZylWynCustomWebBrowserNavigateCompleteParams& params);
    void DoInitialized();

    TNotifyEvent OnInitialized;
    base::TEvent<TZylWynCustomWebBrowserBeforeNavigateParams&> OnBeforeNavigate;
    base::TEvent<const TZylWynCustomWebBrowserNavigateCompleteParams&> OnNavigateComplete;
    TNotifyEvent OnCloseForm;
    TNotifyEvent OnDocumentComplete;
    base::TEvent<const std::string& /*png*/> OnCaptureScreenShot;

protected:
    // How many 1 ms waits ExecuteJavaScriptSync allows; tests lower it.
    int FSyncWaitLimit = 60001;

private:
    friend class TZylWynWebBrowserDocumentReadyStateThread;
    void Enqueue(TZylWynScript script);
    void RunNextScript();
    void EvaluateFirstScript();
    void CheckApplicationInitialized();
    void DoCheckReadyState(const std::string& result);

    std::string FSyncValue;
    bool FSyncValueExecuted = false;
    std::atomic<bool> FReady{false};
    bool FInitialized = false;
    TZylWynScriptList FScriptList;
    std::size_t FScriptsInFlight = 1;  // queue entries the running evaluation stands for
    std::unique_ptr<TZylWynWebBrowserDocumentReadyStateThread> FDocumentReadyStateThread;
    std::shared_ptr<IZylWynCustomWebBrowser> FWebBrowser;
    std::weak_ptr<IZylWynWebBrowserService> FWebBrowserService;  // the maker of FWebBrowser
    std::string FURL;
    bool FExternalBrowser = false;
    bool FEnableShowDebugConsole = true;
    bool FEnableAcceleratorKeys = true;
    bool FEnableContextMenu = true;
    bool FEnabled = true;
    platform::IWindow* FParent = nullptr;
    platform::TLifetime FLifetime;  // last: expires first
};

class TZylWynWebBrowser : public TZylWynCustomWebBrowser {};

}  // namespace corvane::webview
