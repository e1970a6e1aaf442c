#pragma once

#include "json/Value.h"

#include <filesystem>
#include <string_view>

namespace corvane::pack {

// Builds a Debian package of the application with dpkg-deb: the host without
// its debugging symbols followed by the archive in /usr/bin, a desktop entry,
// hicolor icons, copyright and changelog, and Depends computed by
// dpkg-shlibdeps. `dir` is the folder the archive was made from and
// `manifest` its manifest. Writes `out` atomically; throws
// std::runtime_error with one sentence on failure.
void WriteDebPackage(const std::filesystem::path& dir, const json::Value& manifest, const std::filesystem::path& host,
                     std::string_view archive, const std::filesystem::path& out);

}  // namespace corvane::pack
