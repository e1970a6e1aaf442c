#pragma once

#include "json/Value.h"
#include "platform/Printing.h"
#include "services/print/Graphics.h"

#include <string>

namespace corvane::services {

// "#" with six or three hexadecimal digits; throws std::runtime_error
// otherwise.
platform::TPrintColor ParseHtmlColor(const std::string& text);

// Applies the keys of a drawing settings object in their fixed order. A value
// of the wrong kind or a colour of the wrong form throws
// std::runtime_error; the keys applied before it stay applied.
void ApplyDrawingSettings(TZylWynGraphics& graphics, const json::Value& settings);

}  // namespace corvane::services
