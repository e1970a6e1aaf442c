#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::package {

// The 34 marker bytes: "ZYL_CORVANEWEBRES" as UTF-16LE.
std::string_view PayloadMarker();

// Finds the payload in a file image by the backward marker search and returns
// a copy of the archive bytes. Nothing when there is no marker after position
// 0, or the length is zero, negative or runs past the end.
std::optional<std::string> ExtractPayload(std::string_view fileImage);

// Reads the file at `path` and extracts its payload; nothing on any failure.
std::optional<std::string> ReadPayloadFromFile(const std::string& path);

// The payload of the running executable (/proc/self/exe); nothing on any failure.
std::optional<std::string> ReadPayload();

}  // namespace corvane::package
