#pragma once

#include "json/Value.h"
#include "platform/Dialogs.h"

namespace corvane::services {

// Payload reads for the dialogs; a key that is absent keeps the default.

// The open (or save) dialog a page asks for with messages 32 and 33.
platform::TFileDialogRequest ReadFileDialogRequest(const json::Value& messageData, bool save);

// The message box a page asks for with message 35.
platform::TAlertRequest ReadMessageBoxRequest(const json::Value& messageData);

}  // namespace corvane::services
