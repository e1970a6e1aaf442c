#pragma once

#include "json/DateTimeText.h"
#include "json/Value.h"
#include "services/ini/IniFile.h"
#include "services/ini/LocaleForms.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::services {

// Text forms of typed values in settings files. Dates, times and decimals
// follow the locale forms given; the rest is the same everywhere.

// Decimal with an optional sign, or hexadecimal after "$" or "0x" giving the
// bit pattern of the width ("$FFFFFFFF" is -1 as 32 bits). Nothing for other
// text or a value beyond the width.
std::optional<std::int64_t> ParseIniInt64(std::string_view text);
std::optional<std::int32_t> ParseIniInt32(std::string_view text);

// The shortest text that reads back as the same number, with the locale's
// decimal separator; reading accepts only that separator.
std::string FormatIniFloat(double value, const TLocaleForms& forms);
std::optional<double> ParseIniFloat(std::string_view text, const TLocaleForms& forms);

// Date, date and time ("date time", read also as a date alone), or time.
enum class TDateTimeForm { Date, DateTime, Time };
std::optional<TDateTimeForm> DateTimeFormOf(int type);  // for IR_DATE, IR_DATETIME, IR_TIME
std::string FormatIniDateTime(json::TDateTime value, TDateTimeForm form, const TLocaleForms& forms);
std::optional<json::TDateTime> ParseIniDateTime(std::string_view text, TDateTimeForm form, const TLocaleForms& forms);

// Two upper-case hexadecimal digits per byte; reading stops at the first pair
// that is not hexadecimal.
std::string BytesToHex(std::string_view bytes);
std::string HexToBytes(std::string_view text);

// Typed keys of an INI file in the process's locale forms. A read answers the
// default when the key is missing or its text does not convert.
bool ReadBool(const TIniFile& ini, std::string_view section, std::string_view key, bool defaultValue);
void WriteBool(TIniFile& ini, std::string_view section, std::string_view key, bool value);
std::int64_t ReadInt64(const TIniFile& ini, std::string_view section, std::string_view key, std::int64_t defaultValue);
std::int32_t ReadInteger(const TIniFile& ini, std::string_view section, std::string_view key,
                         std::int32_t defaultValue);
void WriteInteger(TIniFile& ini, std::string_view section, std::string_view key, std::int64_t value);
double ReadFloat(const TIniFile& ini, std::string_view section, std::string_view key, double defaultValue);
void WriteFloat(TIniFile& ini, std::string_view section, std::string_view key, double value);
json::TDateTime ReadDateTime(const TIniFile& ini, std::string_view section, std::string_view key, TDateTimeForm form,
                               json::TDateTime defaultValue);
void WriteDateTime(TIniFile& ini, std::string_view section, std::string_view key, TDateTimeForm form,
                   json::TDateTime value);
// Empty when the key is missing.
std::string ReadBinary(const TIniFile& ini, std::string_view section, std::string_view key);
void WriteBinary(TIniFile& ini, std::string_view section, std::string_view key, std::string_view bytes);

// Writes the "Value" of `data` as a kind that settings files and registry keys
// store alike: a date-time form when `dateTimeForm` is given, else IR_BOOL,
// IR_FLOAT, IR_INTEGER or IR_STRING. False for any other `type`; a missing or
// unconvertible "Value" writes nothing. Throws when a date-time "Value" is no
// ISO text.
bool WriteSharedValue(TIniFile& ini, std::string_view section, std::string_view key, int type,
                      std::optional<TDateTimeForm> dateTimeForm, const json::Value& data);

// A JSON number for a finite double, in its shortest exact form.
json::Value JsonNumber(double value);

}  // namespace corvane::services
