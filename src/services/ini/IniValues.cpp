/*
 * Converts typed values to the text kept in INI keys and back. The Parse and Format functions work
 * on text alone and get the locale forms as an argument; the Read and Write functions join them to
 * a TIniFile and pass the process's LocaleForms. A parser answers nothing for text it does not
 * fully understand, and the Read functions turn that into the caller's default. They read a
 * missing key as empty text, which no number parser accepts, so a missing and a malformed number
 * end the same way.
 */
#include "services/ini/IniValues.h"

#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "services/ini/LocaleDateTime.h"

#include <charconv>
#include <limits>
#include <type_traits>

namespace corvane::services {

namespace {

// An integer's text taken apart but not yet fitted to a width: sign, magnitude and base stay
// separate because ParseInteger's limit depends on all three.
struct TIntegerText {
    bool Negative = false;
    std::uint64_t Magnitude = 0;
    bool Hexadecimal = false;
};

// Takes an optional sign, then an optional hexadecimal prefix, then digits up to the end. "-$10"
// gives a negative, hexadecimal magnitude of 16. Blanks are not skipped.
std::optional<TIntegerText> ReadIntegerText(std::string_view text) {
    TIntegerText integer;
    if (text.starts_with('-') || text.starts_with('+')) {
        integer.Negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.starts_with('$')) {
        integer.Hexadecimal = true;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        integer.Hexadecimal = true;
        text.remove_prefix(2);
    }
    const char* end = text.data() + text.size();
    // For an unsigned target std::from_chars accepts no sign, so a second one, as in "--5", fails
    // here.
    const auto [stop, error] = std::from_chars(text.data(), end, integer.Magnitude, integer.Hexadecimal ? 16 : 10);
    // Refuses a bare sign or prefix, trailing characters as in "12abc", and magnitudes beyond 64
    // bits.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return integer;
}

// Fits the parsed parts into T, or answers nothing. The limits for 32 bits are 2147483647 for
// positive decimals, 2147483648 for negative ones, so that the lowest value can be read, and
// 4294967295 for hexadecimal.
template <typename T>
std::optional<T> ParseInteger(std::string_view text) {
    using Unsigned = std::make_unsigned_t<T>;
    const std::optional<TIntegerText> integer = ReadIntegerText(text);
    if (!integer) return std::nullopt;
    // Hexadecimal digits are the bit pattern; decimal digits the magnitude.
    const std::uint64_t limit =
        integer->Hexadecimal ? std::numeric_limits<Unsigned>::max()
                             : static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (integer->Negative ? 1 : 0);
    if (integer->Magnitude > limit) return std::nullopt;
    const auto bits = static_cast<Unsigned>(integer->Magnitude);
    // The sign is applied in unsigned arithmetic, where wrapping is defined; negating the lowest
    // value as a signed number would overflow. For "-2147483648" the bits 0x80000000 negate to
    // themselves and convert to the lowest 32-bit value.
    return static_cast<T>(integer->Negative ? static_cast<Unsigned>(Unsigned{0} - bits) : bits);
}

// Takes both letter cases; -1 marks any other character and makes HexToBytes stop.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// std::to_chars without a precision gives the fewest digits that read back exactly, ignores the
// locale and may choose an exponent, as in "1e+30". It writes no terminator, so the length comes
// from the returned pointer.
std::string ShortestText(double value) {
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

}  // namespace

std::optional<std::int64_t> ParseIniInt64(std::string_view text) { return ParseInteger<std::int64_t>(text); }

std::optional<std::int32_t> ParseIniInt32(std::string_view text) { return ParseInteger<std::int32_t>(text); }

std::string FormatIniFloat(double value, const TLocaleForms& forms) {
    std::string text = ShortestText(value);
    // The text holds at most one point, so one replacement is enough: 1.5 becomes "1,5" under a
    // comma locale. The separator is a string and may be longer than one byte.
    if (const std::size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, forms.DecimalSeparator);
    return text;
}

// Turns the locale's text into the "." form that std::from_chars reads. Under a comma locale "1,5"
// gives 1.5 and "1.5" gives nothing.
std::optional<double> ParseIniFloat(std::string_view text, const TLocaleForms& forms) {
    std::string plain(text);
    if (forms.DecimalSeparator != ".") {
        if (plain.find('.') != std::string::npos) return std::nullopt;
        // Only the first separator is replaced. With "1,2,3" the parser stops at the second comma
        // and the text is refused.
        if (const std::size_t separator = plain.find(forms.DecimalSeparator); separator != std::string::npos)
            plain.replace(separator, forms.DecimalSeparator.size(), ".");
    }
    std::string_view body = plain;
    // std::from_chars does not accept a leading plus, so it is removed here. A minus after it is
    // not skipped, so "+-5" fails the digit check.
    const bool plus = body.starts_with('+');
    if (plus) body.remove_prefix(1);
    const std::string_view digits = !plus && body.starts_with('-') ? body.substr(1) : body;
    // std::from_chars would also take "inf" and "nan".
    if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.'))
        return std::nullopt;
    double value = 0;
    const char* end = body.data() + body.size();
    const auto [stop, error] = std::from_chars(body.data(), end, value, std::chars_format::general);
    // Refuses trailing characters and numbers outside the range of a double, such as "1e400".
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// Nothing means "not a date-time kind", which lets callers go on to their own switch for the other
// codes.
std::optional<TDateTimeForm> DateTimeFormOf(int type) {
    switch (type) {
        case bridge::IR_DATE: return TDateTimeForm::Date;
        case bridge::IR_DATETIME: return TDateTimeForm::DateTime;
        case bridge::IR_TIME: return TDateTimeForm::Time;
        default: return std::nullopt;
    }
}

std::string FormatIniDateTime(json::TDateTime value, TDateTimeForm form, const TLocaleForms& forms) {
    switch (form) {
        case TDateTimeForm::Date: return FormatByPattern(forms.DateFormat, value, forms);
        case TDateTimeForm::Time: return FormatByPattern(forms.TimeFormat, value, forms);
        case TDateTimeForm::DateTime: break;
    }
    // Date and time are joined by one space, the same pattern ParseIniDateTime tries first.
    return FormatByPattern(forms.DateFormat + " " + forms.TimeFormat, value, forms);
}

std::optional<json::TDateTime> ParseIniDateTime(std::string_view text, TDateTimeForm form,
                                                  const TLocaleForms& forms) {
    switch (form) {
        case TDateTimeForm::Date: return ParseByPattern(text, forms.DateFormat, forms);
        case TDateTimeForm::Time: return ParseByPattern(text, forms.TimeFormat, forms);
        case TDateTimeForm::DateTime: break;
    }
    // A pattern has to use up the whole text, so a date alone fails this one and matches the date
    // pattern below. A date followed by a malformed time fails both.
    if (auto both = ParseByPattern(text, forms.DateFormat + " " + forms.TimeFormat, forms)) return both;
    return ParseByPattern(text, forms.DateFormat, forms);
}

std::string BytesToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // negative and index before the table. Byte 0xAB gives "A", then "B".
        text += kDigits[static_cast<unsigned char>(byte) >> 4];
        text += kDigits[static_cast<unsigned char>(byte) & 0x0F];
    }
    return text;
}

// Keeps what was decoded before the first bad pair: "4FZZ41" gives the single byte 0x4F. A last
// digit without a partner is ignored.
std::string HexToBytes(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) break;
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

// Any number but zero is true, so "2" and "$10" count. A word such as "true" is not a number and
// gives the default.
bool ReadBool(const TIniFile& ini, std::string_view section, std::string_view key, bool defaultValue) {
    const std::optional<std::int64_t> number = ParseIniInt64(ini.ReadString(section, key, ""));
    return number ? *number != 0 : defaultValue;
}

// Writes a digit because ReadBool understands only numbers.
void WriteBool(TIniFile& ini, std::string_view section, std::string_view key, bool value) {
    ini.WriteString(section, key, value ? "1" : "0");
}

std::int64_t ReadInt64(const TIniFile& ini, std::string_view section, std::string_view key, std::int64_t defaultValue) {
    return ParseIniInt64(ini.ReadString(section, key, "")).value_or(defaultValue);
}

// Parses at 32 bits instead of narrowing a 64-bit result, so "3000000000" gives the default and
// not a wrapped number.
std::int32_t ReadInteger(const TIniFile& ini, std::string_view section, std::string_view key,
                         std::int32_t defaultValue) {
    return ParseIniInt32(ini.ReadString(section, key, "")).value_or(defaultValue);
}

// Serves both integer widths; the text is plain decimal, which both parsers accept.
void WriteInteger(TIniFile& ini, std::string_view section, std::string_view key, std::int64_t value) {
    ini.WriteString(section, key, std::to_string(value));
}

double ReadFloat(const TIniFile& ini, std::string_view section, std::string_view key, double defaultValue) {
    return ParseIniFloat(ini.ReadString(section, key, ""), LocaleForms()).value_or(defaultValue);
}

// Must use the same locale forms as ReadFloat, which refuses a "." where the separator is another
// one.
void WriteFloat(TIniFile& ini, std::string_view section, std::string_view key, double value) {
    ini.WriteString(section, key, FormatIniFloat(value, LocaleForms()));
}

json::TDateTime ReadDateTime(const TIniFile& ini, std::string_view section, std::string_view key, TDateTimeForm form,
                               json::TDateTime defaultValue) {
    return ParseIniDateTime(ini.ReadString(section, key, ""), form, LocaleForms()).value_or(defaultValue);
}

void WriteDateTime(TIniFile& ini, std::string_view section, std::string_view key, TDateTimeForm form,
                   json::TDateTime value) {
    ini.WriteString(section, key, FormatIniDateTime(value, form, LocaleForms()));
}

std::string ReadBinary(const TIniFile& ini, std::string_view section, std::string_view key) {
    return HexToBytes(ini.ReadString(section, key, ""));
}

// Hexadecimal keeps arbitrary bytes on one line; raw line feeds or blanks at the ends would not
// survive the file's line format.
void WriteBinary(TIniFile& ini, std::string_view section, std::string_view key, std::string_view bytes) {
    ini.WriteString(section, key, BytesToHex(bytes));
}

// Built from text rather than from the locale forms, since JSON allows only "." as the decimal
// point.
json::Value JsonNumber(double value) { return json::Value::Number(ShortestText(value)); }

// The result tells whether the kind belongs here, not whether a key was written. Callers handle
// their own kinds after a false.
bool WriteSharedValue(TIniFile& ini, std::string_view section, std::string_view key, int type,
                      std::optional<TDateTimeForm> dateTimeForm, const json::Value& data) {
    if (dateTimeForm) {
        if (std::string text; json::GetText(&data, "Value", text))
            WriteDateTime(ini, section, key, *dateTimeForm, json::TextToDateTime(text));
        return true;
    }
    switch (type) {
        case bridge::IR_BOOL:
            if (bool value = false; json::GetBoolean(&data, "Value", value)) WriteBool(ini, section, key, value);
            return true;
        case bridge::IR_FLOAT:
            if (double value = 0; json::GetDouble(&data, "Value", value)) WriteFloat(ini, section, key, value);
            return true;
        case bridge::IR_INTEGER:
            if (std::int32_t value = 0; json::GetInteger(&data, "Value", value)) WriteInteger(ini, section, key, value);
            return true;
        case bridge::IR_STRING:
            if (std::string value; json::GetText(&data, "Value", value)) ini.WriteString(section, key, value);
            return true;
        default: return false;
    }
}

}  // namespace corvane::services
