#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string_view>

namespace corvane::platform::gtk {

struct TAccelerator {
    guint Key = 0;
    GdkModifierType Modifiers{};
};

// Turns key text such as "F5", "Ctrl+M" or "Ctrl+Shift+S" into a GTK
// accelerator. Modifiers are Ctrl, Shift and Alt ("Cmd" and "Meta" count as
// Ctrl); keys are letters, digits, F1 to F24 and the usual key names. Letter
// case is ignored. Anything else, and empty text, gives none.
std::optional<TAccelerator> ParseShortCut(std::string_view text);

}  // namespace corvane::platform::gtk
