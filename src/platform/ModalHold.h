#pragma once

#include <functional>

namespace corvane::platform {

// While a modal dialog of ours is open (message boxes, file dialogs, alerts,
// the About box), the handling of page messages waits: each arriving message
// is kept, and all of them are handled in the order they came once the last
// dialog has closed, on a later turn of the main loop, after the answer of the
// handler that showed the dialog. Main thread only.

// Marks a modal dialog as open for its lifetime.
class TModalDialogScope {
public:
    TModalDialogScope();
    ~TModalDialogScope();
    TModalDialogScope(const TModalDialogScope&) = delete;
    TModalDialogScope& operator=(const TModalDialogScope&) = delete;
};

// Handles a page message now, or once no modal dialog is open any more.
// Messages kept earlier go first, so the order of arrival always holds.
void HandlePageMessage(std::function<void()> handle);

}  // namespace corvane::platform
