#pragma once

// Desktop-session services: notifications, the pointer and the clipboard.
namespace corvane::services {

void RegisterDesktopHandlers();   // 256, 263, 265-267

void RegisterClipboardHandlers();   // 265-267

}  // namespace corvane::services
