#pragma once

#include <glib.h>

namespace corvane::platform::gtk {

// Nested main loops (modal windows, message dialogs). Ending the application
// must end them too, or it would wait for the user to close them first.

// Runs `loop` until it is quit; returns at once while loops are ending.
void RunNestedLoop(GMainLoop* loop);
// Quits every running nested loop; later ones return at once.
void EndNestedLoops();
// Lets nested loops run again (a new application starts).
void AllowNestedLoops();

}  // namespace corvane::platform::gtk
