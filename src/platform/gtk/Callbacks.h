#pragma once

#include "base/CallGuarded.h"

#include <glib-object.h>

#include <functional>
#include <memory>
#include <utility>

namespace corvane::platform::gtk {

// No exception may unwind into GLib, GTK or WebKit: every callback runs its
// work through this.
using base::CallGuarded;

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

// Runs an action once, when the main loop is idle at `priority`.
inline void RunWhenIdle(TAction action, int priority = G_PRIORITY_DEFAULT_IDLE) {
    g_idle_add_full(priority, [](gpointer work) -> gboolean {
        CallGuarded("queued work", *static_cast<TAction*>(work));
        return G_SOURCE_REMOVE;
    }, ActionForGLib(std::move(action)), FreeAction);
}

}  // namespace corvane::platform::gtk
