#pragma once

#include "json/Value.h"
#include "services/database/drivers/Driver.h"

#include <initializer_list>
#include <string_view>

namespace corvane::services::database {

// Applies the members of a settings object to a connection definition, in the
// order they appear, skipping the `skipped` keys: the typed settings
// (LoginPrompt, UserName, Password, MonitorByInitial, the Pool... values), a
// "Params" array as parameter lines written unchanged, and every other member
// as the parameter line "Key=Value". Throws TDbError with the conversion's
// text when a Boolean or integer setting cannot be read.
void ApplyConnectionSettings(TConnectionDefinition& definition, const json::Value& settings,
                             std::initializer_list<std::string_view> skipped);

}  // namespace corvane::services::database
