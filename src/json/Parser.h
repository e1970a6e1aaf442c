#pragma once

#include "json/Value.h"

#include <optional>
#include <string_view>

namespace corvane::json {

// Parses UTF-8 JSON text (RFC 8259, one value, surrounding white space allowed).
// Numbers keep their text. Returns nothing for text that is not valid JSON.
std::optional<Value> Parse(std::string_view text);

}  // namespace corvane::json
