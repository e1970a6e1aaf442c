/*
 * Stands between the application and the platform's web view: most calls are forwarded, and do
 * nothing while there is no view. Scripts get more care. They wait in FScriptList, whose front
 * entries are the ones being evaluated, and the completion notice removes those and starts the
 * next. Platform events come back through the Do methods, which raise the matching On events.
 * Callbacks that can outlive the component carry its token and test it before touching any member.
 */
#include "webview/WebBrowser.h"

#include "platform/Application.h"
#include "platform/Platform.h"
#include "webview/WebBrowserServices.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace corvane::webview {

// DoInitialized runs within the constructor, so a handler attached to OnInitialized afterwards
// misses this call, and scripts count as runnable from here on.
TZylWynCustomWebBrowser::TZylWynCustomWebBrowser() {
    const auto service = platform::WebBrowsers();
    FWebBrowser = service->CreateWebBrowser(*this);
    FWebBrowserService = service;
    DoInitialized();
}

TZylWynCustomWebBrowser::~TZylWynCustomWebBrowser() {
    // Comes first because the thread reads this object's members; stopping joins it.
    StopDocumentReadyStateThread();
    if (!FWebBrowser) return;
    // The service is held weakly and may already be gone; the view is torn down either way.
    if (const auto service = FWebBrowserService.lock()) service->DestroyWebBrowser(FWebBrowser);
    FWebBrowser->DeInitialize();
    FWebBrowser.reset();
}

// A null parent is only recorded; it does not tear the view down, which is left to DeInitialize.
void TZylWynCustomWebBrowser::SetParent(platform::IWindow* parent) {
    FParent = parent;
    if (FParent) Initialize();
}

void TZylWynCustomWebBrowser::Initialize() {
    if (FWebBrowser) FWebBrowser->Initialize();
}

void TZylWynCustomWebBrowser::DeInitialize() {
    // Until it is set again, even immediate scripts go through the queue.
    FInitialized = false;
    if (FWebBrowser) FWebBrowser->DeInitialize();
}

void TZylWynCustomWebBrowser::SetURL(const std::string& url) {
    FURL = url;
    if (FWebBrowser) FWebBrowser->SetURL(url);
    // An empty URL is stored and passed on but starts no navigation. The call without an argument
    // loads the URL just set.
    if (!url.empty()) Navigate();
}

// The view's own answer comes first; FURL serves only while there is no view.
std::string TZylWynCustomWebBrowser::GetURL() const { return FWebBrowser ? FWebBrowser->GetURL() : FURL; }

void TZylWynCustomWebBrowser::Navigate(const std::string& url) {
    // Cleared before the navigation starts, so that the ready-state thread does not take the
    // previous page's completion for the new page's.
    FReady = false;
    if (FWebBrowser) FWebBrowser->Navigate(url);
}

void TZylWynCustomWebBrowser::Navigate() {
    FReady = false;
    if (FWebBrowser) FWebBrowser->Navigate();
}

void TZylWynCustomWebBrowser::LoadHTML(const std::string& html) {
    if (FWebBrowser) FWebBrowser->LoadHTML(html);
}

void TZylWynCustomWebBrowser::LoadFile(const std::string& path) {
    if (FWebBrowser) FWebBrowser->LoadFile(path);
}

void TZylWynCustomWebBrowser::GoForward() {
    if (FWebBrowser) FWebBrowser->GoForward();
}

void TZylWynCustomWebBrowser::GoBack() {
    if (FWebBrowser) FWebBrowser->GoBack();
}

void TZylWynCustomWebBrowser::Reload() {
    if (FWebBrowser) FWebBrowser->Reload();
}

void TZylWynCustomWebBrowser::StopLoading() {
    if (FWebBrowser) FWebBrowser->StopLoading();
}

bool TZylWynCustomWebBrowser::CanGoBack() const { return FWebBrowser && FWebBrowser->CanGoBack(); }

bool TZylWynCustomWebBrowser::CanGoForward() const { return FWebBrowser && FWebBrowser->CanGoForward(); }

void TZylWynCustomWebBrowser::CaptureScreenShot() {
    if (FWebBrowser) FWebBrowser->CaptureScreenShot();
}

void TZylWynCustomWebBrowser::ClearCache() {
    if (FWebBrowser) FWebBrowser->ClearCache();
}

void TZylWynCustomWebBrowser::ShowDebugConsole() {
    if (FWebBrowser) FWebBrowser->ShowDebugConsole();
}

void* TZylWynCustomWebBrowser::NativeBrowser() const { return FWebBrowser ? FWebBrowser->NativeBrowser() : nullptr; }

void TZylWynCustomWebBrowser::SetUserAgent(const std::string& value) {
    if (FWebBrowser) FWebBrowser->SetUserAgent(value);
}

std::string TZylWynCustomWebBrowser::GetUserAgent() const {
    return FWebBrowser ? FWebBrowser->GetUserAgent() : std::string();
}

void TZylWynCustomWebBrowser::SetExternalBrowser(bool value) {
    // The flag is kept here as well as in the view, so it has a value even without one; the same
    // holds for the other switches below.
    FExternalBrowser = value;
    if (FWebBrowser) FWebBrowser->SetExternalBrowser(value);
}

void TZylWynCustomWebBrowser::SetEnableContextMenu(bool value) {
    FEnableContextMenu = value;
    if (FWebBrowser) FWebBrowser->SetEnableContextMenu(value);
}

bool TZylWynCustomWebBrowser::GetEnableContextMenu() const {
    return FWebBrowser ? FWebBrowser->GetEnableContextMenu() : FEnableContextMenu;
}

void TZylWynCustomWebBrowser::SetEnableShowDebugConsole(bool value) {
    FEnableShowDebugConsole = value;
    if (FWebBrowser) FWebBrowser->SetEnableShowDebugConsole(value);
}

bool TZylWynCustomWebBrowser::GetEnableShowDebugConsole() const {
    return FWebBrowser ? FWebBrowser->GetEnableShowDebugConsole() : FEnableShowDebugConsole;
}

void TZylWynCustomWebBrowser::SetEnableAcceleratorKeys(bool value) {
    FEnableAcceleratorKeys = value;
    if (FWebBrowser) FWebBrowser->SetEnableAcceleratorKeys(value);
}

bool TZylWynCustomWebBrowser::GetEnableAcceleratorKeys() const {
    return FWebBrowser ? FWebBrowser->GetEnableAcceleratorKeys() : FEnableAcceleratorKeys;
}

void TZylWynCustomWebBrowser::SetEnabled(bool value) {
    FEnabled = value;
    if (FWebBrowser) FWebBrowser->SetEnabled(value);
}

// One evaluation is in flight at a time; its completion notice starts the next,
// so messages reach the page in the order they were queued.
void TZylWynCustomWebBrowser::ExecuteJavaScript(std::string script,
                                                TZylWynWebBrowserJavaScriptCompleteEvent completeEvent,
                                                bool immediate) {
    // Without a view the script is dropped and completeEvent is not called.
    if (!FWebBrowser) return;
    // An immediate script bypasses the queue and can overtake scripts already waiting there.
    if (immediate && FInitialized) {
        FWebBrowser->ExecuteJavaScript(script, std::move(completeEvent), {});
        return;
    }
    Enqueue({std::move(script), std::move(completeEvent)});
}

void TZylWynCustomWebBrowser::QueueScriptCall(std::string call) {
    if (!FWebBrowser) return;
    // Marked as a call with no completion event, which is what lets EvaluateFirstScript merge it
    // with its neighbours.
    Enqueue({std::move(call), {}, true});
}

void TZylWynCustomWebBrowser::Enqueue(TZylWynScript script) {
    FScriptList.push_back(std::move(script));
    if (!FInitialized) {
        RunNextScript();
    } else if (FScriptList.size() == 1) {
        // A length of one means nothing was being evaluated. Otherwise the running evaluation's
        // completion notice will get to the new entry.
        EvaluateFirstScript();
    }
}

void TZylWynCustomWebBrowser::RunNextScript() {
    if (!FWebBrowser) return;
    // Reads how many entries the finished evaluation covered and resets the count to one. With
    // five queued and three in flight, three are removed and the fourth is evaluated next. The
    // minimum keeps the erase within the list.
    const std::size_t done = std::min(std::exchange(FScriptsInFlight, 1), FScriptList.size());
    FScriptList.erase(FScriptList.begin(), FScriptList.begin() + static_cast<std::ptrdiff_t>(done));
    if (!FScriptList.empty()) EvaluateFirstScript();
}

namespace {

// A batch stops growing at this size; a larger call runs alone, uncopied.
constexpr std::size_t kBatchLimit = std::size_t{1} << 20;

// Each call gets its own try block, so one that throws does not stop those after it. The line
// break before the closing brace keeps a trailing line comment in the call from swallowing it.
void AppendGuarded(std::string& batch, const std::string& call) {
    batch += "try{";
    batch += call;
    batch += "\n}catch(e){}\n";
}

}  // namespace

void TZylWynCustomWebBrowser::EvaluateFirstScript() {
    // The entries stay queued until the evaluation completes; the platform may
    // complete at once, so nothing here refers to them after the call.
    TZylWynScript& first = FScriptList.front();
    std::string script = std::move(first.FScript);
    std::size_t count = 1;
    // Only neighbouring calls are merged; a script with a completion event needs a result of its
    // own, so it runs alone and ends the batch before it.
    if (first.FIsCall) {
        std::string batch;
        std::size_t size = script.size();
        // The size counts the calls' text without the guards. Calls of 600, 300 and 200 KiB give a
        // batch of the first two: 900 KiB fits under 1024, 1100 does not.
        while (count < FScriptList.size() && FScriptList[count].FIsCall &&
               size + FScriptList[count].FScript.size() <= kBatchLimit) {
            // The first call is wrapped only once a second joins it, so a lone call goes out
            // unchanged.
            if (count == 1) AppendGuarded(batch, script);
            AppendGuarded(batch, FScriptList[count].FScript);
            size += FScriptList[count].FScript.size();
            ++count;
        }
        if (count > 1) script = std::move(batch);
    }
    // Must be set before the evaluation, because RunNextScript reads it and may run before the
    // call below returns.
    FScriptsInFlight = count;
    FWebBrowser->ExecuteJavaScript(script, std::move(first.FCompleteEvent), [token = Token(), this] {
        if (!token.expired()) RunNextScript();
    });
}

// Bypasses the queue and waits by processing events, so other handlers can run, and even destroy
// this component, before it returns. An empty text can mean an empty result, a timeout or a
// missing view.
std::string TZylWynCustomWebBrowser::ExecuteJavaScriptSync(const std::string& script) {
    if (!FWebBrowser) return {};
    FSyncValue.clear();
    FSyncValueExecuted = false;
    auto token = Token();
    FWebBrowser->ExecuteJavaScript(script, [token, this](const std::string& result) {
        // The result can arrive after the wait was given up, when the component may no longer
        // exist.
        if (token.expired()) return;
        FSyncValue = result;
        FSyncValueExecuted = true;
    }, {});
    // The limit counts rounds, not milliseconds: each takes at least the one-millisecond sleep
    // plus the time spent on events.
    for (int wait = 0; wait < FSyncWaitLimit && !FSyncValueExecuted; ++wait) {
        platform::Application().ProcessMessages();
        // The events processed may have closed the window that owns this component.
        if (token.expired()) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return FSyncValue;
}

void TZylWynCustomWebBrowser::AddBridge(const std::string& name, IZylWynCustomWebBrowserBridge* bridge) {
    if (!FWebBrowser) return;
    // Removing first makes a repeated name replace its earlier bridge.
    FWebBrowser->RemoveBridge(name);
    FWebBrowser->AddBridge(name, bridge);
}

void TZylWynCustomWebBrowser::RemoveBridge(const std::string& name) {
    if (FWebBrowser) FWebBrowser->RemoveBridge(name);
}

// Returns page script, it runs nothing. The name "Demo" defines sendDemoObjectMessage, which posts
// its argument to the handler Demo and quietly returns when there is none. The name is pasted in
// unchanged, so it must fit inside a JavaScript identifier.
std::string TZylWynCustomWebBrowser::GetBridgeCommunicationLayer(const std::string& name) {
    return "var send" + name + "ObjectMessage = function(parameters) {\r"
           "  var v = parameters;\r"
           "  if (!window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers." + name + ") {\r"
           "    return;\r"
           "  }\r"
           "  window.webkit.messageHandlers." + name + ".postMessage(v);\r"
           "};";
}

void TZylWynCustomWebBrowser::DoDocumentComplete() {
    OnDocumentComplete();
}

void TZylWynCustomWebBrowser::DoCloseForm() {
    OnCloseForm();
}

void TZylWynCustomWebBrowser::DoCaptureScreenShot(const std::string& png) {
    OnCaptureScreenShot(png);
}

// Passed by reference, so a handler's change to Cancel is visible to the caller afterwards.
void TZylWynCustomWebBrowser::DoBeforeNavigate(TZylWynCustomWebBrowserBeforeNavigateParams& params) {
    OnBeforeNavigate(params);
}

void TZylWynCustomWebBrowser::DoNavigateComplete(const TZylWynCustomWebBrowserNavigateCompleteParams& params) {
    OnNavigateComplete(params);
}

void TZylWynCustomWebBrowser::DoInitialized() {
    // Set before the event, so that an immediate script sent from a handler is evaluated directly.
    FInitialized = true;
    OnInitialized();
}

}  // namespace corvane::webview
