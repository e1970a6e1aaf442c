#pragma once

namespace corvane::services {

// Messages 70 to 79: the registry store, one INI file per key in the current
// directory, reached through page handles named by "GUID". Refusals go out as
// message 80. Also fixes the locale forms of typed values.
void RegisterRegistryHandlers();

}  // namespace corvane::services
