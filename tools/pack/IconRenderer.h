#pragma once

#include <filesystem>
#include <string>

namespace corvane::pack {

enum class TIconFormat { Png, Svg };

// The format of an application icon; throws std::runtime_error naming the
// file when it is not a readable PNG or SVG image.
TIconFormat IconFormat(const std::filesystem::path& icon);

// Writes the icon as a square PNG of `size` pixels: scaled to fit, centred on
// a transparent background. Throws std::runtime_error naming the file.
void WriteSquarePng(const std::filesystem::path& icon, int size, const std::filesystem::path& out);

}  // namespace corvane::pack
