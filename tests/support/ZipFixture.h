#pragma once

#include <string>
#include <vector>

namespace corvane::test {

struct TZipEntry {
    std::string Name;
    std::string Content;
};

// ZIP bytes holding `entries` in order, deflated or stored.
std::string MakeZip(const std::vector<TZipEntry>& entries, bool deflate = true);

}  // namespace corvane::test
