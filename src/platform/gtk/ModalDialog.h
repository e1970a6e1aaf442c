#pragma once

#include <gtk/gtk.h>

namespace corvane::platform::gtk {

// Shows `dialog` modally and waits in a nested main loop for its answer: the
// response id, or GTK_RESPONSE_NONE when the dialog was destroyed unanswered
// or the application ended first.
gint RunModalDialog(GtkDialog* dialog);

}  // namespace corvane::platform::gtk
