#pragma once

#include "platform/Application.h"

#include <memory>

namespace corvane::platform::gtk {

// Opens the display and returns the GTK platform, or null when no display can
// be opened. GDK's X11 backend is preferred so that X11 features (global hot
// keys) also work under XWayland.
std::unique_ptr<IApplication> CreateGtkApplication(int& argc, char**& argv);

}  // namespace corvane::platform::gtk
