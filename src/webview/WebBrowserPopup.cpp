#include "webview/WebBrowserPopup.h"

#include "platform/Application.h"

namespace corvane::webview {

TZylWynWebBrowserPopup::~TZylWynWebBrowserPopup() { ReleaseForm(); }

int TZylWynWebBrowserPopup::Open(const std::string& url, bool modal) {
    ReleaseForm();
    ++FOpenCount;
    FModal = modal;
    FModalResult = mrCancel;

    FWebBrowserForm = platform::Application().CreateWindow();
    FWebBrowserForm->SetPosition(FPosition, nullptr);
    FWebBrowserForm->SetWidth(FWidth);
    FWebBrowserForm->SetHeight(FHeight);
    FWebBrowserForm->OnClose = [this] { DoClose(); };

    FWebBrowser = std::make_unique<TZylWynWebBrowser>();
    FWebBrowser->SetParent(FWebBrowserForm.get());
    FWebBrowser->SetExternalBrowser(FExternalBrowser);
    FWebBrowser->OnBeforeNavigate = OnBeforeNavigate;
    FWebBrowser->OnNavigateComplete = OnNavigateComplete;
    FWebBrowser->OnCloseForm = [this] { Close(mrCancel); };
    FWebBrowser->SetURL(url);
    if (FCloseButton) FWebBrowserForm->AddTopButton(FCloseButtonText, [this] { Close(mrCancel); });

    if (FExternalBrowser) {
        // The page went to the system's browser; the window has nothing to show.
        ReleaseForm();
        return mrNone;
    }
    if (!FModal) {
        FWebBrowserForm->Show();
        return mrNone;
    }
    FWebBrowserForm->ShowModal();
    ReleaseForm();
    return FModalResult;
}

void TZylWynWebBrowserPopup::Close(int result) {
    if (!FWebBrowserForm) return;
    FModalResult = result;
    FWebBrowserForm->Close();
}

void TZylWynWebBrowserPopup::DoClose() {
    OnClose();
    if (FModal) return;  // Open releases a modal window once its loop has ended.
    // Not from inside the window's own close notice: release on a later turn.
    platform::Application().PostToMainThread([token = FLifetime.Token(), this, opened = FOpenCount] {
        if (!token.expired() && FOpenCount == opened) ReleaseForm();
    });
}

void TZylWynWebBrowserPopup::ReleaseForm() {
    if (FWebBrowserForm) FWebBrowserForm->OnClose = nullptr;
    FWebBrowser.reset();  // the web view lives inside the window: it goes first
    FWebBrowserForm.reset();
}

}  // namespace corvane::webview
