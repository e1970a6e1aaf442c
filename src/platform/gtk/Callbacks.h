#pragma once

#include <glib-object.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace corvane::platform::gtk {

// Runs `action` where an exception must not unwind into C code (GLib, GTK,
// WebKit callbacks): a failure is reported on stderr and goes no further.
template <typename F>
void CallGuarded(const char* where, F&& action) noexcept {
    try {
        std::forward<F>(action)();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvane: %s failed: %s\n", where, error.what());
    } catch (...) {
        std::fprintf(stderr, "corvane: %s failed\n", where);
    }
}

using TAction = std::function<void()>;

// Moves an action to the heap for GLib to own; GLib frees it through
// FreeAction (GDestroyNotify) or FreeActionClosure (GClosureNotify).
inline gpointer ActionForGLib(TAction action) {
    return std::make_unique<TAction>(std::move(action)).release();
}

inline void FreeAction(gpointer action) {
    const std::unique_ptr<TAction> owned(static_cast<TAction*>(action));
}

inline void FreeActionClosure(gpointer action, GClosure*) { FreeAction(action); }

}  // namespace corvane::platform::gtk
