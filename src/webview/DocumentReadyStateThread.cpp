#include "base/AsciiCase.h"
#include "platform/Application.h"
#include "webview/WebBrowser.h"

#include <chrono>
#include <thread>

namespace corvane::webview {

namespace {
constexpr std::chrono::milliseconds PollInterval{100};
}

TZylWynWebBrowserDocumentReadyStateThread::TZylWynWebBrowserDocumentReadyStateThread(
    TZylWynCustomWebBrowser& webBrowser)
    : FWebBrowser(&webBrowser), FThread(&TZylWynWebBrowserDocumentReadyStateThread::Execute, this, webBrowser.Token()) {}

TZylWynWebBrowserDocumentReadyStateThread::~TZylWynWebBrowserDocumentReadyStateThread() { Stop(); }

void TZylWynWebBrowserDocumentReadyStateThread::Stop() {
    FStopRequested = true;
    if (FThread.joinable()) FThread.join();
}

// Work for the component is posted, never waited for, so that the main thread
// can join this thread without a deadlock; the posted work checks the token.
void TZylWynWebBrowserDocumentReadyStateThread::Execute(platform::TLifetime::TToken browserAlive) {
    TZylWynCustomWebBrowser* browser = FWebBrowser;
    while (!FStopRequested && !browserAlive.expired()) {
        platform::Application().PostToMainThread([browserAlive, browser] {
            if (!browserAlive.expired()) browser->CheckApplicationInitialized();
        });
        std::this_thread::sleep_for(PollInterval);
        if (browser->FReady) {
            platform::Application().PostToMainThread([browserAlive, browser] {
                if (!browserAlive.expired()) browser->DoDocumentComplete();
            });
            break;
        }
    }
}

void TZylWynCustomWebBrowser::StartDocumentReadyStateThread() {
    StopDocumentReadyStateThread();
    FDocumentReadyStateThread = std::make_unique<TZylWynWebBrowserDocumentReadyStateThread>(*this);
}

void TZylWynCustomWebBrowser::StopDocumentReadyStateThread() {
    if (!FDocumentReadyStateThread) return;
    // Joining waits for the thread's end; it never waits on this thread, so no
    // events need processing meanwhile.
    FDocumentReadyStateThread->Stop();
    FDocumentReadyStateThread.reset();
}

void TZylWynCustomWebBrowser::CheckApplicationInitialized() {
    ExecuteJavaScript("document.readyState", [token = Token(), this](const std::string& result) {
        if (!token.expired()) DoCheckReadyState(result);
    });
}

void TZylWynCustomWebBrowser::DoCheckReadyState(const std::string& result) {
    std::string state = result;
    std::erase(state, '"');
    if (base::SameText(state, "complete")) FReady = true;
}

}  // namespace corvane::webview
