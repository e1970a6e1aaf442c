/*
 * Swaps separators byte by byte in its own copy, so the length stays.
 */
#include "base/Paths.h"

#include <algorithm>

namespace corvane::base {

std::string NormalizePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace corvane::base
