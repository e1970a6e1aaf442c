#include "platform/ModalHold.h"

#include "platform/Application.h"

#include <deque>
#include <utility>

namespace corvane::platform {

namespace {

int OpenDialogs = 0;
bool ReleasePending = false;
std::deque<std::function<void()>> KeptMessages;

// A handler may open a dialog of its own; what arrives meanwhile stays kept.
void HandleKeptMessages() {
    while (OpenDialogs == 0 && !ReleasePending && !KeptMessages.empty()) {
        const std::function<void()> handle = std::move(KeptMessages.front());
        KeptMessages.pop_front();
        handle();
    }
}

// Two turns later: the handler that showed the dialog queues its answer on
// the turn the dialog closes, and that answer reaches the page first.
void ReleaseKeptMessages() {
    ReleasePending = true;
    Application().PostToMainThread([] {
        Application().PostToMainThread([] {
            ReleasePending = false;
            HandleKeptMessages();
        });
    });
}

}  // namespace

TModalDialogScope::TModalDialogScope() { ++OpenDialogs; }

TModalDialogScope::~TModalDialogScope() {
    if (--OpenDialogs == 0 && !KeptMessages.empty() && !ReleasePending) ReleaseKeptMessages();
}

void HandlePageMessage(std::function<void()> handle) {
    KeptMessages.push_back(std::move(handle));
    HandleKeptMessages();
}

}  // namespace corvane::platform
