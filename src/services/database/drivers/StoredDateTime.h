#pragma once

#include "services/database/DbTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvane::services::database {

// The ISO text forms in which engines exchange dates and times.

// "YYYY-MM-DD[( |T)HH:MM[:SS[.SSS]]][Z]" or "HH:MM[:SS[.SSS]]"; nothing for
// other text or impossible dates.
std::optional<json::TDateTime> ParseStoredDateTime(std::string_view text);

// The stored text of a date-time value of `kind` (ftDate, ftTime, ftDateTime).
std::string StoredDateTimeText(json::TDateTime value, int kind);

}  // namespace corvane::services::database
