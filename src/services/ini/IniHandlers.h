#pragma once

namespace corvane::services {

// Messages 64 to 69: typed values, keys and sections of INI files named by
// the page. Each message opens the file, does one thing and writes the file
// back if that changed it. Also fixes the locale forms of typed values.
void RegisterIniHandlers();

}  // namespace corvane::services
