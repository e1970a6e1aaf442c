#pragma once

#include <string>
#include <string_view>

namespace corvane::services {

// The text of a file's bytes as UTF-8: a UTF-8 or UTF-16 (LE or BE) byte-order
// mark selects the encoding of the rest and is dropped; without one the bytes
// are UTF-8. Broken UTF-16 (a lone surrogate, an odd last byte) reads as
// U+FFFD; broken UTF-8 is passed on for the JSON writer to replace the same way.
std::string DecodeFileText(std::string_view bytes);

}  // namespace corvane::services
