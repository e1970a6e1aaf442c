#pragma once

#include <string>

namespace corvane::platform::gtk {

// Drags the file or folder at `path` to whatever accepts it, over the X11
// drag-and-drop protocol, from where the pointer is: as text/uri-list (one
// file URI) and as text (the path), with the icon of its content type. Only
// while the first mouse button is held; returns at once.
void StartFileDrag(const std::string& path);

}  // namespace corvane::platform::gtk
