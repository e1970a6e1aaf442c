#pragma once

#include <string>
#include <utility>
#include <vector>

namespace corvane::testing {

// A deflated ZIP archive in memory holding `entries` (name, bytes) in order.
std::string BuildZip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace corvane::testing
