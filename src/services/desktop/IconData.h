#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace corvane::services {

// Larger data is no icon; the limit keeps a mistaken URL from filling memory.
inline constexpr std::size_t MaxIconBytes = 8u << 20;

// The bytes an icon's URL names: a regular file for a "file:" URL, or what
// the page's own resource server answers for an "http:" URL on a loopback
// host at the port of `pageUrl`. Nothing for other URLs (no page can make the
// host fetch from elsewhere), for what cannot be read, and above MaxIconBytes.
// Blocks until the answer is in.
std::optional<std::string> ReadIconData(const std::string& url, const std::string& pageUrl);

}  // namespace corvane::services
