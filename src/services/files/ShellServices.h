#pragma once

namespace corvane::services {

// Notifications, the bell, the opener, file deletion, the pointer, special
// paths, the clipboard, the command line, the system version and shell
// commands (messages 256-261, 263-267, 269, 270, 272).
void RegisterShellHandlers();

}  // namespace corvane::services
