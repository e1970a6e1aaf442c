#pragma once

// Desktop-session services: notifications, the pointer, the clipboard, the
// page's menus, the tray icon, global shortcuts and dragging files out of a
// window.
namespace corvane::services {

void RegisterDesktopHandlers();   // 38, 40, 46, 47, 49, 256, 262, 263, 265-267

void RegisterClipboardHandlers();   // 265-267
void RegisterMenuHandlers();        // 38, 40
void RegisterHotKeyHandlers();      // 46, 47
void RegisterTrayHandlers();        // 49

}  // namespace corvane::services
