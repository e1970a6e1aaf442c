#pragma once

// Shell, opener and system queries: 257-261, 264, 269, 270, 272.
namespace corvane::services {

void RegisterSystemHandlers();

// The groups that RegisterSystemHandlers puts together.
void RegisterSystemQueryHandlers();   // 264, 269, 270
void RegisterShellCommandHandler();   // 272

}  // namespace corvane::services
