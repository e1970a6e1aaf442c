#pragma once

namespace corvane::services {

// Registers every handler of this family: files and monitors, INI files, the
// registry store, dialogs, shell and system queries, native libraries.
// Called once at start-up on the main thread.
void RegisterFileServices();

}  // namespace corvane::services
