#pragma once

#include "json/DateTimeText.h"
#include "services/ini/LocaleForms.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvane::services {

// Date and time patterns in the strftime notation the C library reports for a
// locale. Supported directives: %d %e %m %y %Y (date), %H %k %I %l %M %S %p
// (time), %n %t (a blank) and %%.

// Spells out the composite directives %D, %F, %T, %R and %r (the latter from
// `ampmPattern`, the locale's 12-hour form) and drops the E and O modifiers.
// Nothing when the pattern uses any other directive.
std::optional<std::string> ExpandDateTimePattern(std::string_view pattern, std::string_view ampmPattern);

// The fields the pattern names, written from `value`; the rest is left out.
std::string FormatByPattern(std::string_view pattern, json::TDateTime value, const TLocaleForms& forms);

// Reads `text` with the pattern. Numbers may have fewer digits than written
// (1.2.2024); a year of one or two digits falls in 1969-2068; blanks in the
// pattern match any run of blanks; AM and PM texts match in any letter case.
// Fields the pattern does not name keep their defaults (1899-12-30 00:00:00).
// Nothing when the text does not fit or names an impossible date or time.
std::optional<json::TDateTime> ParseByPattern(std::string_view text, std::string_view pattern,
                                                const TLocaleForms& forms);

}  // namespace corvane::services
