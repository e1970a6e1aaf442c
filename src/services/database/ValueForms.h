#pragma once

#include "json/Value.h"
#include "services/database/DbTypes.h"

#include <string>
#include <string_view>

namespace corvane::services::database {

// The general float format: at most 15 significant digits, "." as decimal
// separator on every locale, fixed notation from 0.00001 upward while the
// integer part has at most 15 digits, otherwise scientific with "E" and an
// exponent without "+" or leading zeros (1E20, 1.5E-7).
std::string FormatFloat(double value);

// The value as the access layer renders it as text; empty for null.
std::string OwnText(const TDbValue& value);

// The forms a column value takes in rows sent to the page: the text form
// (every value a JSON string) and the typed form (numbers and Booleans as
// JSON numbers and literals).
json::Value TextForm(const TDbValue& value, int fieldType);
json::Value TypedForm(const TDbValue& value, int fieldType);

// The value the page's row member `member` gives a column of `fieldType`.
// Throws TDbError (or json::DateTimeError) naming the column when it does
// not fit.
TDbValue RowValue(const json::Value& member, std::string_view fieldName, int fieldType);

}  // namespace corvane::services::database
