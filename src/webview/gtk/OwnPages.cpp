#include "webview/gtk/OwnPages.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace corvane::webview {

using platform::gtk::CallGuarded;

namespace {

// The cookie for the host of `origin`: for this session only, never seen by
// scripts, and sent only with requests that pages of the same site make.
SoupCookie* NewCookie(const TOwnPages& pages, const std::string& origin) {
    g_autoptr(GUri) uri = g_uri_parse(origin.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri || !g_uri_get_host(uri)) return nullptr;
    SoupCookie* cookie =
        soup_cookie_new(pages.CookieName.c_str(), pages.CookieValue.c_str(), g_uri_get_host(uri), "/", -1);
    soup_cookie_set_http_only(cookie, TRUE);
    soup_cookie_set_same_site_policy(cookie, SOUP_SAME_SITE_POLICY_STRICT);
    return cookie;
}

}  // namespace

struct TGtkOwnPages::TCookieAdd {
    platform::TLifetime::TToken Alive;
    TGtkOwnPages* OwnPages;

    static void Done(GObject* manager, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<TCookieAdd> add(static_cast<TCookieAdd*>(data));
        g_autoptr(GError) error = nullptr;
        // Loads go ahead anyway: the page then misses only the local file routes.
        if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error)) {
            std::fprintf(stderr, "corvane: the cookie of the application's pages could not be stored: %s\n",
                         error->message);
        }
        if (!add->Alive.expired()) add->OwnPages->CookieAdded();
    }
};

void TGtkOwnPages::Set(TOwnPages pages) {
    WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(webkit_web_context_get_default());
    for (const std::string& origin : pages.Origins) {
        g_autoptr(SoupCookie) cookie = NewCookie(pages, origin);
        if (!cookie) continue;
        ++FPendingCookies;
        auto add = std::make_unique<TCookieAdd>(TCookieAdd{FLifetime.Token(), this});
        webkit_cookie_manager_add_cookie(cookies, cookie, nullptr, TCookieAdd::Done, add.release());
    }
}

void TGtkOwnPages::WhenCookiesStored(platform::gtk::TAction load) {
    if (FPendingCookies == 0) {
        load();
    } else {
        FWaitingLoads.push_back(std::move(load));
    }
}

void TGtkOwnPages::CookieAdded() {
    if (--FPendingCookies > 0) return;
    for (auto& load : std::exchange(FWaitingLoads, {})) CallGuarded("waiting load", load);
}

}  // namespace corvane::webview
