#pragma once

#include "platform/Platform.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace corvane::test {

// Installs a fresh GTK application with `services` as the process's platform;
// false without a display.
bool StartGtkApplication(platform::TPlatformServices services = {});

// Runs the main loop until `done` holds. The bound only keeps a broken build
// from hanging the run; it measures nothing.
bool SpinUntil(const std::function<bool()>& done);

// Calls `step` on later turns of the main loop, also inside modal loops, until
// it returns true or the test that started it ends, so that a failed test's
// steps never act on the next test's windows. Past the same bound the
// application is ended instead, which ends every modal loop, so a test waiting
// on one fails rather than hangs.
void RepeatUntil(std::function<bool()> step);

// The first widget of `type` inside `root` (itself included), or null.
GtkWidget* FindWidget(GtkWidget* root, GType type);

// The visible toplevel window that `match` accepts, or null.
GtkWindow* FindToplevel(const std::function<bool(GtkWindow*)>& match);

// The texts of all labels inside `root`, in widget order.
std::vector<std::string> LabelTexts(GtkWidget* root);

// Delivers a key press and release to `window` as a keyboard would, and
// returns once the window has handled the press.
void PressKey(GtkWindow* window, guint keyval, GdkModifierType modifiers = GdkModifierType{});

// Delivers a click of the first button at (x, y) of `widget`. Returns at
// once; a later PressKey comes after it.
void Click(GtkWidget* widget, int x, int y);

}  // namespace corvane::test
