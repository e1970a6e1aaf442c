#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace corvane::platform::gtk {

// Calls a C release function on destruction; the deleter of the holders below.
template <auto Release>
struct TReleaser {
    template <typename T>
    void operator()(T* object) const {
        Release(object);
    }
};

// Holds one reference to a GObject.
template <typename T>
using TGObjectPtr = std::unique_ptr<T, TReleaser<g_object_unref>>;

inline void DestroyWidget(gpointer widget) {
    gtk_widget_destroy(GTK_WIDGET(widget));
    g_object_unref(widget);
}

// Holds one reference to a widget and destroys it on release, so that a
// toplevel leaves the screen and a view tears down its resources at once.
template <typename T>
using TWidgetPtr = std::unique_ptr<T, TReleaser<DestroyWidget>>;

// A weak reference to a GObject, for callbacks that may outlive it.
template <typename T>
class TGWeakRef {
public:
    explicit TGWeakRef(T* object) { g_weak_ref_init(&FRef, object); }
    ~TGWeakRef() { g_weak_ref_clear(&FRef); }
    TGWeakRef(const TGWeakRef&) = delete;
    TGWeakRef& operator=(const TGWeakRef&) = delete;

    // A reference that keeps the object while held; empty once it is gone.
    TGObjectPtr<T> Get() { return TGObjectPtr<T>(static_cast<T*>(g_weak_ref_get(&FRef))); }

private:
    GWeakRef FRef;
};

using TMainLoopPtr = std::unique_ptr<GMainLoop, TReleaser<g_main_loop_unref>>;

// Takes a reference to a newly created object, sinking a floating one.
template <typename T>
T* RefSink(T* object) {
    return static_cast<T*>(g_object_ref_sink(object));
}

}  // namespace corvane::platform::gtk
