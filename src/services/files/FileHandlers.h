#pragma once

namespace corvane::services {

// Whole-file reads and writes, directory listings and file monitors
// (messages 36, 37, 43, 44 and 271).
void RegisterFileHandlers();

}  // namespace corvane::services
