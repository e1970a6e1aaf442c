/*
 * Replaces the backslashes in a path and leaves everything else, including doubled slashes,
 * untouched.
 */
#include "services/files/Paths.h"

#include <algorithm>

namespace corvane::services {

std::string NormalizePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace corvane::services
