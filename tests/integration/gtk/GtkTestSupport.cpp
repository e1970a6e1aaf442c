/*
 * Starts a GTK application for a test and turns the default main context until a condition holds,
 * with a timeout that also wakes an otherwise idle loop.
 */
#include "integration/gtk/GtkTestSupport.h"

#include "platform/Application.h"
#include "platform/gtk/GtkApplication.h"

#include <glib.h>

#include <cstdlib>

namespace corvane::test {

namespace {
constexpr guint GiveUpSeconds = 30;

gboolean GiveUp(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}
}  // namespace

bool StartGtkApplication() {
    if (!std::getenv("DISPLAY")) return false;
    int argc = 0;
    char** argv = nullptr;
    auto application = platform::gtk::CreateGtkApplication(argc, argv);
    if (!application) return false;
    platform::SetApplication(std::move(application));
    return true;
}

bool SpinUntil(const std::function<bool()>& done) {
    bool gaveUp = false;
    const guint guard = g_timeout_add_seconds(GiveUpSeconds, GiveUp, &gaveUp);
    while (!done() && !gaveUp) g_main_context_iteration(nullptr, TRUE);
    // A timeout that has fired removes itself; one still pending must go now, as it would write to
    // gaveUp after this function returns.
    if (!gaveUp) g_source_remove(guard);
    return done();
}

}  // namespace corvane::test
