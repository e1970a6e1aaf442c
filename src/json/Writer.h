#pragma once

#include "json/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane::json {

// Compact JSON text that is pure ASCII: every character below U+0020 or above
// U+007F is written as \uXXXX (characters beyond U+FFFF as two escapes).
std::string WriteAscii(const Value& value);

// An array written item by item, for answers too large to hold as values:
// each item becomes text at once, and Finish gives the array as a written value.
class TAsciiArrayWriter {
public:
    void Push(const Value& item);
    Value Finish() &&;

private:
    std::vector<std::string> FPieces;
};

// prefix + the Base64 of WriteAscii(value) on one line + suffix, written into
// one buffer of its exact size, without the JSON text in between.
std::string WriteAsciiBase64(const Value& value, std::string_view prefix, std::string_view suffix);

}  // namespace corvane::json
