#pragma once

#include "json/Value.h"

#include <string>
#include <string_view>

namespace corvane::json {

// Compact JSON text that is pure ASCII: every character below U+0020 or above
// U+007F is written as \uXXXX (characters beyond U+FFFF as two escapes).
std::string WriteAscii(const Value& value);

// prefix + the Base64 of WriteAscii(value) on one line + suffix, written into
// one buffer of its exact size, without the JSON text in between.
std::string WriteAsciiBase64(const Value& value, std::string_view prefix, std::string_view suffix);

}  // namespace corvane::json
