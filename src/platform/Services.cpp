/*
 * Holds one current instance per interface in a template's static slot; the setters replace it and
 * the accessors hand out a reference, or throw while the slot is empty.
 */
#include "platform/Desktop.h"
#include "platform/Dialogs.h"

#include <stdexcept>

namespace corvane::platform {

namespace {

template <typename T>
std::unique_ptr<T>& Slot() {
    static std::unique_ptr<T> current;
    return current;
}

template <typename T>
T& Current(const char* what) {
    auto& current = Slot<T>();
    if (!current) throw std::logic_error(std::string("No platform ") + what + " has been set.");
    return *current;
}

}  // namespace

IDialogs& Dialogs() { return Current<IDialogs>("dialogs"); }
// Assigning destroys the earlier object, so references obtained from Dialogs() before this call
// end here.
void SetDialogs(std::unique_ptr<IDialogs> dialogs) { Slot<IDialogs>() = std::move(dialogs); }

IDesktop& Desktop() { return Current<IDesktop>("desktop"); }
void SetDesktop(std::unique_ptr<IDesktop> desktop) { Slot<IDesktop>() = std::move(desktop); }

}  // namespace corvane::platform
