#pragma once

namespace corvane::services {

// Registers the handlers of every message family. Called once at start-up on
// the main thread (and by tests that run the whole protocol).
void RegisterAllServices();

}  // namespace corvane::services
