#pragma once

// Desktop-session services: notifications, the pointer, the clipboard, the
// page's menus and dragging files out of a window.
namespace corvane::services {

void RegisterDesktopHandlers();   // 38, 40, 256, 262, 263, 265-267

void RegisterClipboardHandlers();   // 265-267
void RegisterMenuHandlers();        // 38, 40

}  // namespace corvane::services
