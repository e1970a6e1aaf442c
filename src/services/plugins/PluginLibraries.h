#pragma once

namespace corvane::services {

// Native plug-in libraries (messages 273-276) and their events (1024). Call on
// the main thread: plug-in events raised on any other thread are handed to it.
void RegisterPluginHandlers();

}  // namespace corvane::services
