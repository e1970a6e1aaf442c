#pragma once

#include <string>

namespace corvane::services {

// One "/" between the parts unless the first already ends with one; an
// absolute second part stands alone.
std::string JoinPath(const std::string& first, const std::string& second);

// The well-known folder of a page's path type (NP_APPDATA 1 to NP_VIDEOS 12);
// empty text for any other type. User folders are created when missing.
std::string SpecialPath(int pathType);

}  // namespace corvane::services
