#pragma once

#include <string>

namespace corvane::services {

// Pages may send Windows-style paths; every backslash becomes a slash.
std::string NormalizePath(std::string path);

}  // namespace corvane::services
