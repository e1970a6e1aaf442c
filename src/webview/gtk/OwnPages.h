#pragma once

#include "platform/Lifetime.h"
#include "platform/gtk/Callbacks.h"
#include "webview/WebBrowserServices.h"

#include <webkit2/webkit2.h>

#include <vector>

namespace corvane::webview {

// The own pages as the WebKitGTK views of one service see them.
class TGtkOwnPages {
public:
    // Adds the cookie for each origin's host to the default web context,
    // which every view shares.
    void Set(TOwnPages pages);

    // Runs `load` at once, or once every cookie add has completed.
    void WhenCookiesStored(platform::gtk::TAction load);

private:
    struct TCookieAdd;
    void CookieAdded();

    int FPendingCookies = 0;
    std::vector<platform::gtk::TAction> FWaitingLoads;
    platform::TLifetime FLifetime;
};

}  // namespace corvane::webview
