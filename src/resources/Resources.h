#pragma once

#include <string_view>

namespace corvane::resources {

// PNG artwork of the full (574 x 450) and the short (430 x 120) About box.
std::string_view AboutFullArtwork();
std::string_view AboutShortArtwork();

}  // namespace corvane::resources
