// WebKit's navigation and UI signals for TZylWynGtkWebBrowser, and screenshots.
#include "webview/gtk/GtkWebBrowser.h"

#include "platform/gtk/Callbacks.h"
#include "platform/gtk/Handles.h"
#include "platform/gtk/ModalDialog.h"
#include "webview/WebBrowser.h"
#include "webview/gtk/PngSnapshot.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvane::webview {

using platform::gtk::CallGuarded;

namespace {

// A modal message dialog over the view's window with `message` as its only
// text; the response of the button chosen, or none when it was dismissed.
gint RunScriptAlert(WebKitWebView* view, const char* message, const std::vector<std::string>& buttons) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    const platform::gtk::TWidgetPtr<GtkWidget> alert =
        platform::gtk::NewMessageDialog(parent, GTK_MESSAGE_OTHER, "", message, buttons);
    return platform::gtk::RunModalDialog(GTK_DIALOG(alert.get()));
}

}  // namespace

struct TZylWynGtkWebBrowser::TDelegates {
    // Every navigation, of the page or of a frame in it and also one that asks
    // for a new window, is decided here: allowed unless the component cancels.
    // Requests to own pages must carry their cookie from the first on, so a
    // navigation waits until it is stored; the web process starts meanwhile.
    static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self) {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        auto* browser = static_cast<TZylWynGtkWebBrowser*>(self);
        const std::shared_ptr<WebKitPolicyDecision> held(WEBKIT_POLICY_DECISION(g_object_ref(decision)), g_object_unref);
        browser->FOwnPages->WhenCookiesStored([held, alive = browser->FLifetime.Token(), browser] {
            // Dropped undecided, a decision would be used: a view gone meanwhile loads nothing.
            if (alive.expired()) {
                webkit_policy_decision_ignore(held.get());
                return;
            }
            bool cancel = false;
            CallGuarded("navigation decision",
                        [&] { cancel = browser->DecideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(held.get())); });
            if (cancel) {
                webkit_policy_decision_ignore(held.get());
            } else {
                webkit_policy_decision_use(held.get());
            }
        });
        return TRUE;
    }

    static void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        CallGuarded("load notice", [&] { static_cast<TZylWynGtkWebBrowser*>(self)->LoadChanged(event); });
    }

    // Handled here, so WebKit shows no error page of its own.
    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error, gpointer self) {
        auto* browser = static_cast<TZylWynGtkWebBrowser*>(self);
        CallGuarded("load failure notice", [&] { browser->LoadFailed(failingUri, error); });
        return TRUE;
    }

    // Alert and confirm run modally and always complete; a prompt is answered
    // at once with no text, so the page gets null and sees no dialog. Leaving
    // the page is WebKit's to ask.
    static gboolean ScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
        const char* message = webkit_script_dialog_get_message(dialog);
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
            case WEBKIT_SCRIPT_DIALOG_ALERT:
                RunScriptAlert(view, message, {"OK"});
                return TRUE;
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
                webkit_script_dialog_confirm_set_confirmed(
                    dialog, RunScriptAlert(view, message, {"OK", "Cancel"}) == platform::gtk::FirstButtonResponse);
                return TRUE;
            case WEBKIT_SCRIPT_DIALOG_PROMPT:
                return TRUE;
            default:
                return FALSE;
        }
    }

    // A web process that crashed or ran out of memory took the page with it;
    // one that we ended ourselves did not.
    static void WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
        CallGuarded("web process end", [&] {
            static_cast<TZylWynGtkWebBrowser*>(self)->WebProcessLost(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT);
        });
    }

    // No new windows.
    static GtkWidget* Create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    // No file chooser.
    static gboolean RunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
        webkit_file_chooser_request_cancel(request);
        return TRUE;
    }

    struct TSnapshotRequest {
        platform::TLifetime::TToken Alive;
        TZylWynGtkWebBrowser* Browser;
    };

    static void SnapshotDone(GObject* view, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<TSnapshotRequest> request(static_cast<TSnapshotRequest*>(data));
        g_autoptr(GError) error = nullptr;
        cairo_surface_t* image = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (!image) return;
        if (!request->Alive.expired()) CallGuarded("screenshot", [&] { request->Browser->SnapshotTaken(image); });
        cairo_surface_destroy(image);
    }
};

void TZylWynGtkWebBrowser::ConnectDelegates() {
    WebKitWebView* view = FWebBrowser.get();
    g_signal_connect(view, "decide-policy", G_CALLBACK(TDelegates::DecidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(TDelegates::LoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(TDelegates::LoadFailed), this);
    g_signal_connect(view, "create", G_CALLBACK(TDelegates::Create), this);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(TDelegates::RunFileChooser), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(TDelegates::ScriptDialog), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(TDelegates::WebProcessTerminated), this);
}

bool TZylWynGtkWebBrowser::DecideNavigation(WebKitNavigationPolicyDecision* decision) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    FSaveURL = uri ? uri : "";
    TZylWynCustomWebBrowserBeforeNavigateParams params{FSaveURL, false};
    if (TZylWynCustomWebBrowser* control = WebControl()) {
        FURL = FSaveURL;
        control->DoBeforeNavigate(params);
    }
    return params.Cancel;
}

void TZylWynGtkWebBrowser::LoadChanged(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) FLoadFailed = false;
    if (event == WEBKIT_LOAD_FINISHED) FReloadedAfterCrash = false;
    if (event != WEBKIT_LOAD_FINISHED || std::exchange(FLoadFailed, false)) return;
    if (TZylWynCustomWebBrowser* control = WebControl()) {
        FURL = FSaveURL;
        control->DoNavigateComplete({FSaveURL, true, 0});
    }
}

void TZylWynGtkWebBrowser::LoadFailed(const char* failingUri, const GError* error) {
    FLoadFailed = true;
    if (TZylWynCustomWebBrowser* control = WebControl()) {
        control->DoNavigateComplete({failingUri ? failingUri : FSaveURL, false, error ? error->code : 0});
    }
}

// The window stays and shows its page again in a new web process. A page that
// takes the process down again before it has finished loading is not
// reloaded once more, so that a page that always crashes cannot keep the host
// busy starting web processes.
void TZylWynGtkWebBrowser::WebProcessLost(bool outOfMemory) {
    const char* cause = outOfMemory ? "ran out of memory" : "crashed";
    if (std::exchange(FReloadedAfterCrash, true)) {
        std::fprintf(stderr, "corvane: the web process of %s %s again while it loaded; the page is not reloaded\n",
                     FURL.c_str(), cause);
        return;
    }
    std::fprintf(stderr, "corvane: the web process of %s %s; reloading the page\n", FURL.c_str(), cause);
    Reload();
}

void TZylWynGtkWebBrowser::CaptureScreenShot() {
    if (!FWebBrowser) return;
    using TRequest = TDelegates::TSnapshotRequest;
    auto request = std::make_unique<TRequest>(TRequest{FLifetime.Token(), this});
    webkit_web_view_get_snapshot(FWebBrowser.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 nullptr, TDelegates::SnapshotDone, request.release());
}

void TZylWynGtkWebBrowser::SnapshotTaken(cairo_surface_t* image) {
    TZylWynCustomWebBrowser* control = WebControl();
    if (!control) return;
    const std::string png = EncodePngSnapshot(image);
    if (!png.empty()) control->DoCaptureScreenShot(png);
}

}  // namespace corvane::webview
