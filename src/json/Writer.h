#pragma once

#include "json/Value.h"

#include <string>

namespace corvane::json {

// Compact JSON text that is pure ASCII: every character below U+0020 or above
// U+007F is written as \uXXXX (characters beyond U+FFFF as two escapes).
std::string WriteAscii(const Value& value);

}  // namespace corvane::json
