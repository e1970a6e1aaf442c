#include "shell/DevReload.h"

#include "shell/NativeForm.h"
#include "shell/ProcessState.h"

namespace corvane::shell {

// The watcher and the timer are ours and go with us, so their callbacks may
// hold `this`.
TDevReload::TDevReload(const std::string& folder)
    : FWatcher(platform::CreateFolderWatcher(folder, [this] { Changed(); })) {}

TDevReload::~TDevReload() {
    FWatcher.reset();
    if (FTimer) platform::Application().StopTimer(*FTimer);
}

void TDevReload::Changed() {
    if (FTimer) return;
    FTimer = platform::Application().StartTimer(ReloadDelay, [this] { ReloadPages(); });
}

void TDevReload::ReloadPages() {
    platform::Application().StopTimer(*FTimer);
    FTimer.reset();
    for (TCustomNativeForm* form : ProcessState().Windows) {
        if (webview::TZylWynWebBrowser* browser = form->WebBrowser()) browser->Reload();
    }
}

}  // namespace corvane::shell
