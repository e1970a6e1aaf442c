#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::pack {

// The host bytes followed by the payload: marker, the archive's length as a
// signed 64-bit little-endian integer, the archive.
std::string BuildPackage(std::string_view host, std::string_view archive);

// Reads a whole file; throws std::runtime_error naming it when it cannot.
std::string ReadFile(const std::filesystem::path& file);

// Writes `bytes` as an executable (0755) file at `out`, atomically: a
// temporary file beside it is renamed over it. Throws std::runtime_error.
void WriteExecutable(const std::filesystem::path& out, std::string_view bytes);

}  // namespace corvane::pack
