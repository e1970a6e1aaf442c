#pragma once

#include <gtk/gtk.h>

#include <string>

namespace corvane::platform::gtk {

// Lets StartFileDrag take over a press on `page`: a drag the page's own view
// began during that press is cancelled in favour of the file drag.
void WatchPageDrags(GtkWidget* page);

// Drags the file or folder at `path` to whatever accepts it, over the X11
// drag-and-drop protocol, from where the pointer is: as text/uri-list (one
// file URI) and as text (the path), with the icon of its content type. Only
// while the first mouse button is held; returns at once.
void StartFileDrag(GtkWidget* page, const std::string& path);

}  // namespace corvane::platform::gtk
