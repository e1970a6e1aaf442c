#pragma once

#include <string>

namespace corvane::base {

// Pages may send Windows-style paths; every backslash becomes a slash.
std::string NormalizePath(std::string path);

}  // namespace corvane::base
