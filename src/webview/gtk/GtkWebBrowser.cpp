#include "webview/gtk/GtkWebBrowser.h"

#include "platform/Application.h"
#include "platform/gtk/Callbacks.h"
#include "platform/gtk/GtkWindow.h"
#include "webview/WebBrowser.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace corvane::webview {

using platform::gtk::CallGuarded;

namespace {

constexpr const char* UrlNoticeHandler = "bridge";

// Views of this process share one web process: each new view is related to a
// live one (it keeps its own content manager and settings).
std::vector<WebKitWebView*>& LiveViews() {
    static std::vector<WebKitWebView*> views;
    return views;
}

// With `safeGraphics`, the page is drawn without accelerated compositing. The
// policy is set before the view exists: changed on a view that joins a
// running web process, it crashes that process.
WebKitWebView* NewWebView(WebKitUserContentManager* contentManager, bool safeGraphics) {
    auto& live = LiveViews();
    const platform::gtk::TGObjectPtr<WebKitSettings> settings(webkit_settings_new());
    if (safeGraphics)
        webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A related view brings its web context along.
    auto* view = WEBKIT_WEB_VIEW(
        live.empty() ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", contentManager, "settings",
                                    settings.get(), "web-context", webkit_web_context_get_default(), nullptr)
                     : g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", contentManager, "settings",
                                    settings.get(), "related-view", live.front(), nullptr));
    live.push_back(view);
    return platform::gtk::RefSink(view);
}

// Run as each document of the top frame starts; in the page's world when
// `world` is null.
TUserScriptPtr TopFrameScript(const std::string& source, const char* world) {
    constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    const char* text = source.c_str();
    return TUserScriptPtr(world ? webkit_user_script_new_for_world(text, frames, time, world, nullptr, nullptr)
                                : webkit_user_script_new(text, frames, time, nullptr, nullptr));
}

// Runs `source` in the current document of the main frame, without waiting
// for it; in the page's world when `world` is null.
void RunInMainFrame(WebKitWebView* view, const std::string& source, const char* world) {
    webkit_web_view_evaluate_javascript(view, source.data(), static_cast<gssize>(source.size()), world, nullptr,
                                        nullptr, nullptr, nullptr);
}

// Numbers in their script text, Booleans as "1"/"0", strings as they are,
// anything else empty.
std::string ResultText(JSCValue* value) {
    if (jsc_value_is_boolean(value)) return jsc_value_to_boolean(value) ? "1" : "0";
    if (!jsc_value_is_number(value) && !jsc_value_is_string(value)) return {};
    g_autofree char* text = jsc_value_to_string(value);
    return text ? text : "";
}

// One evaluation in flight; owned by its completion, so it needs nothing of
// the web view that may be gone by then.
struct TEvaluation {
    TZylWynWebBrowserJavaScriptCompleteEvent Complete;
    TNotifyEvent Notice;
};

void EvaluationDone(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<TEvaluation> evaluation(static_cast<TEvaluation*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    CallGuarded("script completion", [&] { evaluation->Complete(value ? ResultText(value) : std::string()); });
    CallGuarded("script completion notice", evaluation->Notice);
}

}  // namespace

struct TZylWynGtkWebBrowser::TMessageRoute {
    TZylWynGtkWebBrowser* Browser;
    std::string Name;

    static void Received(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
        const auto* route = static_cast<TMessageRoute*>(data);
        CallGuarded("script message", [&] {
            route->Browser->ReceiveScriptMessage(route->Name, webkit_javascript_result_get_js_value(message));
        });
    }

    static void Free(gpointer data, GClosure*) {
        const std::unique_ptr<TMessageRoute> owned(static_cast<TMessageRoute*>(data));
    }
};

TZylWynGtkWebBrowser::TZylWynGtkWebBrowser(TZylWynCustomWebBrowser& component,
                                           std::shared_ptr<TGtkOwnPages> ownPages, bool safeGraphics)
    : FWebControl(&component),
      FWebControlAlive(component.Token()),
      FOwnPages(std::move(ownPages)),
      FContentManager(webkit_user_content_manager_new()),
      FWebBrowser(NewWebView(FContentManager.get(), safeGraphics)) {
    RegisterMessageHandler(UrlNoticeHandler, false);
    ConnectDelegates();
    ConnectKeys();
}

TZylWynGtkWebBrowser::~TZylWynGtkWebBrowser() { DeInitialize(); }

TZylWynCustomWebBrowser* TZylWynGtkWebBrowser::WebControl() const {
    return FWebControlAlive.expired() ? nullptr : FWebControl;
}

WebKitSettings* TZylWynGtkWebBrowser::Settings() const {
    return FWebBrowser ? webkit_web_view_get_settings(FWebBrowser.get()) : nullptr;
}

void TZylWynGtkWebBrowser::Initialize() {
    TZylWynCustomWebBrowser* control = WebControl();
    if (!FWebBrowser || !control) return;
    if (auto* window = dynamic_cast<platform::gtk::TGtkWindow*>(control->Parent())) {
        window->SetContent(GTK_WIDGET(FWebBrowser.get()));
        gtk_widget_grab_focus(GTK_WIDGET(FWebBrowser.get()));  // the page has the keyboard once shown
    }
}

void TZylWynGtkWebBrowser::DeInitialize() {
    if (!FWebBrowser) return;
    g_signal_handlers_disconnect_by_data(FWebBrowser.get(), this);
    ForgetToplevel();
    while (!FMessageHandlers.empty()) UnregisterMessageHandler(FMessageHandlers.begin()->first);
    std::erase(LiveViews(), FWebBrowser.get());
    GtkWidget* view = GTK_WIDGET(FWebBrowser.get());
    if (GtkWidget* parent = gtk_widget_get_parent(view)) gtk_container_remove(GTK_CONTAINER(parent), view);
    FWebBrowser.reset();
    FContentManager.reset();
}

void TZylWynGtkWebBrowser::SetUserAgent(const std::string& value) {
    if (WebKitSettings* settings = Settings()) webkit_settings_set_user_agent(settings, value.c_str());
}

std::string TZylWynGtkWebBrowser::GetUserAgent() const {
    WebKitSettings* settings = Settings();
    const char* agent = settings ? webkit_settings_get_user_agent(settings) : nullptr;
    return agent ? agent : "";
}

void TZylWynGtkWebBrowser::SetEnableShowDebugConsole(bool value) {
    if (WebKitSettings* settings = Settings()) webkit_settings_set_enable_developer_extras(settings, value);
}

bool TZylWynGtkWebBrowser::GetEnableShowDebugConsole() const {
    WebKitSettings* settings = Settings();
    return settings && webkit_settings_get_enable_developer_extras(settings);
}

void TZylWynGtkWebBrowser::ShowDebugConsole() {
    if (GetEnableShowDebugConsole()) webkit_web_inspector_show(webkit_web_view_get_inspector(FWebBrowser.get()));
}

void TZylWynGtkWebBrowser::Navigate(const std::string& url) {
    if (FExternalBrowser) {
        platform::Application().Opener().OpenUri(url);
    } else if (FWebBrowser) {
        // Its navigation waits for the cookie of own pages (see DecidePolicy).
        webkit_web_view_load_uri(FWebBrowser.get(), url.c_str());
    }
}

void TZylWynGtkWebBrowser::LoadHTML(const std::string& html) {
    if (FWebBrowser) webkit_web_view_load_html(FWebBrowser.get(), html.c_str(), nullptr);
}

// A relative path counts from the working directory.
void TZylWynGtkWebBrowser::LoadFile(const std::string& path) {
    if (!FWebBrowser) return;
    g_autofree char* absolute = g_canonicalize_filename(path.c_str(), nullptr);
    g_autofree char* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    if (uri) webkit_web_view_load_uri(FWebBrowser.get(), uri);
}

void TZylWynGtkWebBrowser::GoForward() {
    if (FWebBrowser) webkit_web_view_go_forward(FWebBrowser.get());
}

void TZylWynGtkWebBrowser::GoBack() {
    if (FWebBrowser) webkit_web_view_go_back(FWebBrowser.get());
}

void TZylWynGtkWebBrowser::Reload() {
    if (FWebBrowser) webkit_web_view_reload(FWebBrowser.get());
}

void TZylWynGtkWebBrowser::StopLoading() {
    if (FWebBrowser) webkit_web_view_stop_loading(FWebBrowser.get());
}

bool TZylWynGtkWebBrowser::CanGoBack() const { return FWebBrowser && webkit_web_view_can_go_back(FWebBrowser.get()); }

bool TZylWynGtkWebBrowser::CanGoForward() const {
    return FWebBrowser && webkit_web_view_can_go_forward(FWebBrowser.get());
}

void TZylWynGtkWebBrowser::CloseRequest() {
    if (TZylWynCustomWebBrowser* control = WebControl()) control->DoCloseForm();
}

void TZylWynGtkWebBrowser::ExecuteJavaScript(const std::string& script,
                                             TZylWynWebBrowserJavaScriptCompleteEvent complete, TNotifyEvent notice) {
    if (!FWebBrowser) return;
    auto evaluation = std::make_unique<TEvaluation>(TEvaluation{std::move(complete), std::move(notice)});
    webkit_web_view_evaluate_javascript(FWebBrowser.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, EvaluationDone, evaluation.release());
}

// Messages are delivered only for the name added last; an earlier name stays
// registered until it is removed.
void TZylWynGtkWebBrowser::AddBridge(const std::string& name, IZylWynCustomWebBrowserBridge* bridge) {
    if (!FContentManager || name.empty() || !bridge) return;
    FCustomBridge = name;
    FCustomBridgeObject = bridge;
    RegisterMessageHandler(name, true);
}

void TZylWynGtkWebBrowser::RemoveBridge(const std::string& name) {
    if (!FContentManager || name.empty()) return;
    UnregisterMessageHandler(name);
    if (name == FCustomBridge) {
        FCustomBridge.clear();
        FCustomBridgeObject = nullptr;
    }
}

void TZylWynGtkWebBrowser::RegisterMessageHandler(const std::string& name, bool inBridgeWorld) {
    if (FMessageHandlers.contains(name)) return;
    WebKitUserContentManager* manager = FContentManager.get();
    // Connected before registering, so that no message can come unheard.
    const std::string signal = "script-message-received::" + name;
    auto route = std::make_unique<TMessageRoute>(TMessageRoute{this, name});
    const gulong handler = g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(TMessageRoute::Received),
                                                 route.release(), TMessageRoute::Free, GConnectFlags{});
    const bool registered =
        inBridgeWorld ? webkit_user_content_manager_register_script_message_handler_in_world(
                            manager, name.c_str(), TGtkOwnPages::BridgeWorldName)
                      : webkit_user_content_manager_register_script_message_handler(manager, name.c_str());
    if (!registered) {
        g_signal_handler_disconnect(manager, handler);
        return;
    }
    THandler& added = FMessageHandlers[name];
    added.Signal = handler;
    if (inBridgeWorld) AddBridgeScripts(name, added);
}

void TZylWynGtkWebBrowser::AddBridgeScripts(const std::string& name, THandler& handler) {
    const TBridgeScripts scripts = FOwnPages->ScriptsFor(name);
    const char* world = TGtkOwnPages::BridgeWorldName;
    handler.PageWorldScript = TopFrameScript(scripts.PageWorld, nullptr);
    handler.BridgeWorldScript = TopFrameScript(scripts.BridgeWorld, world);
    webkit_user_content_manager_add_script(FContentManager.get(), handler.PageWorldScript.get());
    webkit_user_content_manager_add_script(FContentManager.get(), handler.BridgeWorldScript.get());
    // A page already shown gets the handler at once, as with WebKit's own
    // handlers; the listener first, so that no post finds it missing.
    if (!webkit_web_view_get_uri(FWebBrowser.get())) return;
    RunInMainFrame(FWebBrowser.get(), scripts.BridgeWorld, world);
    RunInMainFrame(FWebBrowser.get(), scripts.PageWorld, nullptr);
}

void TZylWynGtkWebBrowser::UnregisterMessageHandler(const std::string& name) {
    const auto found = FMessageHandlers.find(name);
    if (found == FMessageHandlers.end()) return;
    WebKitUserContentManager* manager = FContentManager.get();
    const THandler& handler = found->second;
    if (handler.PageWorldScript) {
        webkit_user_content_manager_remove_script(manager, handler.PageWorldScript.get());
        webkit_user_content_manager_remove_script(manager, handler.BridgeWorldScript.get());
        webkit_user_content_manager_unregister_script_message_handler_in_world(manager, name.c_str(),
                                                                               TGtkOwnPages::BridgeWorldName);
    } else {
        webkit_user_content_manager_unregister_script_message_handler(manager, name.c_str());
    }
    g_signal_handler_disconnect(manager, handler.Signal);
    FMessageHandlers.erase(found);
}

void TZylWynGtkWebBrowser::ReceiveScriptMessage(const std::string& name, JSCValue* message) {
    if (name == UrlNoticeHandler) {
        ReceiveUrlNotice(message);
    } else if (name == FCustomBridge && FCustomBridgeObject) {
        ReceiveBridgePost(message);
    }
}

// Only string bodies count; anything else is dropped without notice.
void TZylWynGtkWebBrowser::ReceiveUrlNotice(JSCValue* body) {
    TZylWynCustomWebBrowser* control = WebControl();
    if (!control || !jsc_value_is_string(body)) return;
    g_autofree char* text = jsc_value_to_string(body);
    FURL = text;
    TZylWynCustomWebBrowserBeforeNavigateParams params{text, false};
    control->DoBeforeNavigate(params);  // a notice: Cancel is not looked at
}

// The bridge world posts [origin of the top frame, body]. Only string bodies
// from own pages count. Debug mode, which turns the developer tools on, says
// where a dropped post came from; the body is not shown.
void TZylWynGtkWebBrowser::ReceiveBridgePost(JSCValue* post) {
    if (!jsc_value_is_array(post)) return;
    g_autoptr(JSCValue) originValue = jsc_value_object_get_property_at_index(post, 0);
    g_autoptr(JSCValue) body = jsc_value_object_get_property_at_index(post, 1);
    g_autofree char* origin = jsc_value_to_string(originValue);
    if (!origin || !FOwnPages->IsOwn(origin)) {
        if (GetEnableShowDebugConsole()) {
            std::fprintf(stderr, "corvane: dropped a message to %s from %s, which is not a page of this application\n",
                         FCustomBridge.c_str(), origin ? origin : "an unknown origin");
        }
        return;
    }
    if (!jsc_value_is_string(body)) return;
    g_autofree char* text = jsc_value_to_string(body);
    FCustomBridgeObject->SetObjectMessage(text);
}

}  // namespace corvane::webview
