#include "webview/gtk/OwnPages.h"

#include "json/Value.h"
#include "json/Writer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace corvane::webview {

using platform::gtk::CallGuarded;

namespace {

// Both scripts end in a call with the bridge's settings as JSON; user-script
// allow lists cannot name a port, so the scripts compare origins themselves.
constexpr const char* PageWorldScript = R"js(((bridge) => {
  // Pages of other origins get no handler at all.
  if (!bridge.origins.includes(location.origin)) return;
  // The URL notice handler lives in this world, so window.webkit is there.
  const handlers = window.webkit.messageHandlers;
  if (Object.hasOwn(handlers, bridge.name)) return;
  // Taken now, so that later scripts of the page cannot bend them.
  const dispatch = EventTarget.prototype.dispatchEvent;
  const target = document;
  const PostEvent = CustomEvent;
  const handler = Object.freeze({
    postMessage(body) {
      // The bridge's world cancels the event once it has posted; an event
      // nobody took means that the handler is gone.
      if (dispatch.call(target, new PostEvent(bridge.event, { detail: body, cancelable: true }))) {
        throw new TypeError(`The message handler ${bridge.name} is gone.`);
      }
    },
  });
  Object.defineProperty(handlers, bridge.name, { value: handler, enumerable: true });
  // Nothing else refers to the wrapper of messageHandlers: collected, it
  // would come back without the handler. The window keeps it.
  Object.defineProperty(window, Symbol(bridge.name), { value: handlers });
})()js";

constexpr const char* BridgeWorldScript = R"js(((bridge) => {
  // This world's global, which pages cannot see, knows what this document has.
  const installed = (globalThis.corvaneBridges ??= new Set());
  if (installed.has(bridge.name)) return;
  installed.add(bridge.name);
  document.addEventListener(bridge.event, (event) => {
    // The top frame may show a page of another origin by now, and that page
    // can raise the event too: the host looks at the origin.
    window.webkit.messageHandlers[bridge.name].postMessage([location.origin, event.detail]);
    event.preventDefault();
  });
})()js";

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
        // Navigations go ahead anyway: the page then misses only the local file routes.
        if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error)) {
            std::fprintf(stderr, "corvane: the cookie of the application's pages could not be stored: %s\n",
                         error->message);
        }
        if (!add->Alive.expired()) add->OwnPages->CookieAdded();
    }
};

void TGtkOwnPages::Set(TOwnPages pages) {
    FOrigins = std::move(pages.Origins);
    WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(webkit_web_context_get_default());
    for (const std::string& origin : FOrigins) {
        g_autoptr(SoupCookie) cookie = NewCookie(pages, origin);
        if (!cookie) continue;
        ++FPendingCookies;
        auto add = std::make_unique<TCookieAdd>(TCookieAdd{FLifetime.Token(), this});
        webkit_cookie_manager_add_cookie(cookies, cookie, nullptr, TCookieAdd::Done, add.release());
    }
}

bool TGtkOwnPages::IsOwn(std::string_view origin) const {
    return std::ranges::find(FOrigins, origin) != FOrigins.end();
}

void TGtkOwnPages::WhenCookiesStored(platform::gtk::TAction then) {
    if (FPendingCookies == 0) {
        then();
    } else {
        FWaiting.push_back(std::move(then));
    }
}

void TGtkOwnPages::CookieAdded() {
    if (--FPendingCookies > 0) return;
    for (auto& then : std::exchange(FWaiting, {})) CallGuarded("waiting navigation", then);
}

TBridgeScripts TGtkOwnPages::ScriptsFor(const std::string& bridgeName) const {
    json::Value bridge = json::Value::MakeObject();
    bridge.add("name", json::Value::String(bridgeName));
    bridge.add("event", json::Value::String("corvane-bridge-post-" + bridgeName));
    json::Value& origins = bridge.add("origins", json::Value::MakeArray());
    for (const std::string& origin : FOrigins) origins.push(json::Value::String(origin));
    const std::string call = json::WriteAscii(bridge) + ");";
    return {PageWorldScript + call, BridgeWorldScript + call};
}

}  // namespace corvane::webview
