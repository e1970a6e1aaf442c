#pragma once

#include <filesystem>
#include <string>

namespace corvane::pack {

// Zips every regular file below `dir` into ZIP bytes: deflated entries named
// by their UTF-8 path relative to `dir` with "/" separators, in byte order of
// their names. Throws std::runtime_error naming the file at fault.
std::string BuildArchive(const std::filesystem::path& dir);

}  // namespace corvane::pack
