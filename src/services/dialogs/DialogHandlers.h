#pragma once

#include "json/Value.h"

namespace corvane::bridge {
class TCorvaneConnector;
}

namespace corvane::services {

// Registers DoHandleNativeOpenDialog for the dialog messages 32 to 35.
void RegisterDialogHandlers();

// Shows the open or save dialog (32, 33), the error alert (34) or the message
// box (35) modally over the page's window, then answers the page.
void DoHandleNativeOpenDialog(bridge::TCorvaneConnector& connector, int messageId, const json::Value& messageData);

}  // namespace corvane::services
