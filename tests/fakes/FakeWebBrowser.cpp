/*
 * Stands in for the web view between a component and its page. Scripts are logged and queued until
 * a test, or a task posted to the main loop, completes them. Posts from the page travel the other
 * way, to the component's navigation event or to the custom bridge.
 */
#include "fakes/FakeWebBrowser.h"

#include "platform/Application.h"
#include "webview/WebBrowser.h"

#include <algorithm>
#include <stdexcept>

namespace corvane::fakes {

void FakeWebBrowser::CloseRequest() { Component.DoCloseForm(); }

void FakeWebBrowser::AddBridge(const std::string& name, webview::IZylWynCustomWebBrowserBridge* bridge) {
    if (name.empty() || !bridge) return;
    // The last registration wins: after "a" then "b", both names are listed but only "b" receives
    // posts, and removing "b" does not bring "a" back.
    CustomBridge = name;
    CustomBridgeObject = bridge;
    Registrations.push_back(name);
}

void FakeWebBrowser::RemoveBridge(const std::string& name) {
    if (name.empty()) return;
    // Removing a name the view never registered is harmless, as in WebKit.
    auto found = std::ranges::find(Registrations, name);
    // Erases one entry only, so a name registered twice stays listed once.
    if (found != Registrations.end()) Registrations.erase(found);
    if (name == CustomBridge) {
        CustomBridge.clear();
        CustomBridgeObject = nullptr;
    }
}

void FakeWebBrowser::ExecuteJavaScript(const std::string& script,
                                       webview::TZylWynWebBrowserJavaScriptCompleteEvent complete,
                                       webview::TNotifyEvent notice) {
    Scripts.push_back(script);
    unsigned id = FNextId++;
    FPending.push_back({id, script, std::move(complete), std::move(notice)});
    if (!AutoComplete) return;
    // The answer is computed now but delivered on a later turn. The weak pointer lets the view be
    // destroyed in between, and it requires the view to be owned by a shared_ptr; otherwise the
    // lock fails and the evaluation stays pending.
    platform::Application().PostToMainThread([self = weak_from_this(), id, result = AutoComplete(script)] {
        auto alive = self.lock();
        if (!alive) return;
        // Looked up by id because positions shift as evaluations finish, and a test may have
        // completed this one already.
        auto found = std::ranges::find(alive->FPending, id, &TEvaluation::Id);
        if (found != alive->FPending.end()) alive->CompleteEvaluation(found, result);
    });
}

void FakeWebBrowser::Complete(std::size_t index, const std::string& result) {
    if (index >= FPending.size()) throw std::out_of_range("No evaluation is pending at that index.");
    CompleteEvaluation(FPending.begin() + static_cast<std::ptrdiff_t>(index), result);
}

void FakeWebBrowser::CompleteEvaluation(std::deque<TEvaluation>::iterator evaluation, const std::string& result) {
    // Moved out and erased before the callbacks run, because a callback may start another script
    // and so invalidate the deque's iterators.
    TEvaluation done = std::move(*evaluation);
    FPending.erase(evaluation);
    done.Complete(result);
    done.Notice();
}

void FakeWebBrowser::Post(const std::string& name, const std::string& text) {
    // This name is handled as a navigation: the text becomes the current URL and the component's
    // event gets it. The return keeps it from a custom bridge of the same name.
    if (name == "bridge") {
        FURL = text;
        webview::TZylWynCustomWebBrowserBeforeNavigateParams params{text, false};
        Component.DoBeforeNavigate(params);
        return;
    }
    if (!CustomBridge.empty() && name == CustomBridge && CustomBridgeObject) CustomBridgeObject->SetObjectMessage(text);
}

std::shared_ptr<webview::IZylWynCustomWebBrowser> FakeWebBrowserService::DoCreateWebBrowser(
    webview::TZylWynCustomWebBrowser& component) {
    // Returns before recording, so Created holds only views that were really made.
    if (!MakesViews) return nullptr;
    auto webBrowser = std::make_shared<FakeWebBrowser>(component);
    Created.push_back(webBrowser);
    return webBrowser;
}

}  // namespace corvane::fakes
