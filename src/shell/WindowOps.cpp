// Further windows: opening them on a page's request, showing, hiding, closing
// and navigating the windows a window owns, and the broadcasts they raise.
#include "bridge/Protocol.h"
#include "json/Parser.h"
#include "json/PayloadGetters.h"
#include "json/Writer.h"
#include "package/Manifest.h"
#include "platform/Application.h"
#include "shell/NativeForm.h"
#include "shell/ProcessState.h"
#include "shell/WindowSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>

namespace corvane::shell {

// Copies of what a page asked for, because the window is created on a later turn, after
// HandleWindowOps has returned.
struct TCustomNativeForm::TWindowRequest {
    std::string UnitName;
    std::string FormClass;
    std::string SettingsText;  // the page's "FormSettings" as JSON text; empty when none
    bool Modal = false;
};

namespace {

// Sends a fresh payload to every listed window that has a page, in list order.
void Broadcast(int messageId, const std::function<json::Value()>& makePayload) {
    for (TCustomNativeForm* window : ProcessState().Windows)
        if (auto* connection = window->Connection()) connection->SendWebMessage(messageId, makePayload());
}

json::Value FormClassPayload(const std::string& formClass) {
    json::Value payload = json::Value::MakeObject();
    payload.add("FormClass", json::Value::String(formClass));
    return payload;
}

// Modal showing runs a nested main loop; it must not run inside the page's
// message callback, so it starts on a later turn.
void ShowModalLater(TCustomNativeForm& form) {
    // The form may be gone when this runs, so the token is tested before the captured reference is
    // touched.
    platform::Application().PostToMainThread([alive = form.Token(), &form] {
        if (!alive.expired()) form.Window().ShowModal();
    });
}

}  // namespace

// The owner's FOwnedForms holds the only owning pointer; the process-wide list holds a plain one.
// The returned reference is therefore good only until the owner releases the form, which
// CloseFurtherWindow arranges.
TCustomNativeForm& TCustomNativeForm::CreateNew(TCustomNativeForm& owner) {
    auto created = std::make_unique<TCustomNativeForm>(platform::Application().CreateWindow(), &owner);
    // Taken before the move below, which leaves `created` null.
    TCustomNativeForm& form = *created;
    owner.FOwnedForms.push_back(std::move(created));
    // Pending events run while the form is neither listed nor hooked, so broadcasts raised
    // meanwhile do not reach it.
    platform::Application().ProcessMessages();
    ProcessState().Windows.push_back(&form);
    form.HookBroadcasts();
    return form;
}

void TCustomNativeForm::HookBroadcasts() {
    FWindow->OnShown = [this] { Broadcast(bridge::NM_WINDOW_SHOW, [this] { return FormClassPayload(FWebFormClass); }); };
    FWindow->OnClose = [this] { CloseFurtherWindow(); };
    FWindow->OnResized = [this] {
        Broadcast(bridge::NM_WINDOW_RESIZE, [this] {
            // Read when each payload is made, so every receiver gets the size as it is at that
            // moment. Halves round away from zero: a width of 799.5 goes out as 800.
            const platform::TSize size = FWindow->Size();
            json::Value payload = FormClassPayload(FWebFormClass);
            payload.add("Height", json::Value::Number(std::lround(size.Height)));
            payload.add("Width", json::Value::Number(std::lround(size.Width)));
            return payload;
        });
    };
}

void TCustomNativeForm::CloseFurtherWindow() {
    // The closing window's own page hears it too.
    Broadcast(bridge::NM_WINDOW_CLOSE, [this] { return FormClassPayload(FWebFormClass); });
    auto& windows = ProcessState().Windows;
    // Unlisted at once, since the list's plain pointer would dangle after the release. This has to
    // follow the broadcast, or the closing page would miss it.
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    FWindow->Hide();
    // Released on a later turn: this runs inside the window's own close event.
    platform::Application().PostToMainThread([alive = Token(), this] {
        // A second close queued before the release finds the token expired and does nothing. A
        // form without an opener is only unlisted and hidden.
        if (!alive.expired() && FOpener) FOpener->ReleaseOwnedForm(this);
    });
}

// Destroys the form, matching it by address; a form that is not owned here changes nothing.
void TCustomNativeForm::ReleaseOwnedForm(TCustomNativeForm* form) {
    std::erase_if(FOwnedForms, [form](const auto& owned) { return owned.get() == form; });
}

// Tries three things in turn: this window itself, the windows it directly owns, and last the
// creation of a new one. Unlike the message handlers it does not search the process-wide list, so
// a page cannot act on windows its own window did not open.
void TCustomNativeForm::HandleWindowOps(int messageId, const json::Value& messageData) {
    std::string formClass;
    if (!json::GetText(&messageData, "FormClass", formClass)) return;

    // A window's own class ends here whatever the message, so a page can close or hide its window
    // but cannot open a second one of its own class through this path.
    if (formClass == FWebFormClass) {
        if (messageId == bridge::NM_WINDOW_CLOSE) FWindow->Close();
        if (messageId == bridge::NM_WINDOW_HIDE) FWindow->Hide();
        return;
    }

    // Collected first: acting on a window must not disturb the walk.
    std::vector<TCustomNativeForm*> matches;
    for (const auto& owned : FOwnedForms)
        if (owned->WebFormClass() == formClass) matches.push_back(owned.get());
    for (TCustomNativeForm* form : matches) {
        switch (messageId) {
        case bridge::NM_WINDOW_SHOW: form->Window().Show(); break;
        case bridge::NM_WINDOW_CLOSE: form->Window().Close(); break;
        case bridge::NM_WINDOW_SHOWMODAL: ShowModalLater(*form); break;
        case bridge::NM_WINDOW_HIDE: form->Window().Hide(); break;
        case bridge::NM_WINDOW_LOADURL: {
            std::string url;
            if (json::GetText(&messageData, "URL", url) && form->WebBrowser()) form->WebBrowser()->Navigate(url);
            break;
        }
        }
    }

    TWindowRequest request;
    // Creation is only for a class no owned window has. A repeated show request for an open class
    // therefore acts on the existing window instead of adding another.
    if (!matches.empty() || !json::GetText(&messageData, "UnitName", request.UnitName)) return;
    if (messageId != bridge::NM_WINDOW_SHOW && messageId != bridge::NM_WINDOW_SHOWMODAL) return;
    request.FormClass = formClass;
    // `settings` refers into messageData, which need not outlive this call, so the object is kept
    // as text and parsed again later.
    if (const json::Value* settings = nullptr; json::GetObject(&messageData, "FormSettings", settings))
        request.SettingsText = json::WriteAscii(*settings);
    request.Modal = messageId == bridge::NM_WINDOW_SHOWMODAL;
    // Failures are caught inside the posted work, because by then no caller of HandleWindowOps is
    // left to receive the exception.
    platform::Application().PostToMainThread([alive = Token(), this, request] {
        if (alive.expired()) return;
        try {
            CreateRequestedWindow(request);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "corvane: %s\n", error.what());
            platform::Application().ShowError("Corvane", error.what());
        }
    });
}

// Settings come from the page or, when it sent none, from the package. With page settings the
// window stays hidden and the opener's page is told it is ready; a later show request then finds
// it among the owned windows. With package settings it is shown here, modally if asked.
void TCustomNativeForm::CreateRequestedWindow(const TWindowRequest& request) {
    TCustomNativeForm& form = CreateNew(*this);
    const TProcessState& state = ProcessState();
    if (!request.SettingsText.empty()) {
        const std::optional<json::Value> settings = json::Parse(request.SettingsText);
        std::string html;
        json::GetText(settings ? &*settings : nullptr, "HTML", html);
        form.SetWebFormURL(html);
        if (settings) ApplyWindowSettings(form, *settings, false, this);
    } else {
        // UnitName "Unit2" and FormClass "TForm2" give the entry "Unit2.TForm2.json".
        const std::string entry = request.UnitName + "." + request.FormClass + ".json";
        if (!state.Archive) throw package::TStartupError::ResourceNotFound(entry);
        ApplyWindowSettings(form, package::ReadWindowSettings(*state.Archive, entry), false, this);
    }
    // Set after the settings, which may carry a FormClass of their own: the requested class must
    // win, because HandleWindowOps finds the window by it.
    form.SetWebFormClass(request.FormClass);
    form.SetUpPage(state.FurtherPageOrigin() + "/" + state.Manifest.ProjectHTML + "?form=" + request.FormClass);

    if (!request.SettingsText.empty()) {
        if (FConnection) FConnection->SendWebMessage(bridge::NM_WINDOW_READY, FormClassPayload(request.FormClass));
    } else if (request.Modal) {
        // Needs no further posting: this already runs on a later turn, outside the page's message
        // callback.
        form.Window().ShowModal();
    } else {
        form.Window().Show();
    }
}

}  // namespace corvane::shell
