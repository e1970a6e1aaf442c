#pragma once

#include "platform/gtk/Handles.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace corvane::platform::gtk {

// Shows `dialog` modally and waits in a nested main loop for its answer: the
// response id, or GTK_RESPONSE_NONE when the dialog was destroyed unanswered
// or the application ended first. Page messages wait meanwhile (platform/ModalHold.h).
gint RunModalDialog(GtkDialog* dialog);

// Message dialog buttons answer 1000, 1001, ... in the order given.
inline constexpr gint FirstButtonResponse = 1000;

// A modal message dialog over `parent` (may be null) with the texts (an empty
// secondary text is left out) and `buttons` (none: one "OK"), captions shown as
// written; the first is the default and has the focus. The page's alerts and
// the web view's own alert and confirm are all built here.
TWidgetPtr<GtkWidget> NewMessageDialog(GtkWindow* parent, GtkMessageType type, const std::string& text,
                                       const std::string& secondaryText, const std::vector<std::string>& buttons);

}  // namespace corvane::platform::gtk
