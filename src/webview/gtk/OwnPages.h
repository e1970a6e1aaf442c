#pragma once

#include "platform/Lifetime.h"
#include "platform/gtk/Callbacks.h"
#include "platform/gtk/Handles.h"
#include "webview/WebBrowserServices.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::webview {

using TUserScriptPtr = std::unique_ptr<WebKitUserScript, platform::gtk::TReleaser<webkit_user_script_unref>>;

// The two user scripts that carry one custom bridge, both for the top frame
// only. A page script has no way into another script world, so the bridge's
// handler is registered in a world of its own: the script for the page's world
// defines window.webkit.messageHandlers.NAME on own pages, whose postMessage
// raises a DOM event; the script for the bridge's world hears that event and
// posts [origin of the top frame, body] to the real handler.
struct TBridgeScripts {
    std::string PageWorld;
    std::string BridgeWorld;
};

// The own pages as the WebKitGTK views of one service see them.
class TGtkOwnPages {
public:
    // The script world the custom bridges' handlers live in.
    static constexpr const char* BridgeWorldName = "corvane-bridge";

    // Keeps the origins and adds the cookie for each origin's host to the
    // default web context, which every view shares. Until then no page is own.
    void Set(TOwnPages pages);

    bool IsOwn(std::string_view origin) const;

    // Runs `then` at once, or once every cookie add has completed.
    void WhenCookiesStored(platform::gtk::TAction then);

    TBridgeScripts ScriptsFor(const std::string& bridgeName) const;

private:
    struct TCookieAdd;
    void CookieAdded();

    std::vector<std::string> FOrigins;
    int FPendingCookies = 0;
    std::vector<platform::gtk::TAction> FWaiting;
    platform::TLifetime FLifetime;
};

}  // namespace corvane::webview
