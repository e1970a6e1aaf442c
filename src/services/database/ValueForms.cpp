/*
 * Converts column values between the access layer's variant and the JSON exchanged with the page.
 * The column's type code picks the form, but the value's actual kind can override it, since a
 * column may hold a value of another kind. TextForm and TypedForm lead out to the page and fall
 * back on OwnText, while RowValue leads back in. In the typed form a null integer, float, Boolean
 * or date becomes 0, false or day zero, so the page cannot tell it from a real value.
 */
#include "services/database/ValueForms.h"

#include "json/Base64.h"
#include "json/DateTimeText.h"
#include "json/PayloadGetters.h"
#include "services/database/drivers/Driver.h"

#include <charconv>
#include <cmath>

namespace corvane::services::database {

namespace {

// A double keeps any decimal of 15 significant digits, so 0.1 + 0.2 prints as 0.3 and not as
// 0.30000000000000004.
constexpr int SignificantDigits = 15;
const char* const DayZeroText = "1899-12-30T00:00:00.000Z";

bool IsIntegerType(int fieldType) {
    switch (fieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
    case ftByte:
        return true;
    default:
        return false;
    }
}

bool IsDateTimeType(int fieldType) {
    return fieldType == ftDate || fieldType == ftTime || fieldType == ftDateTime || fieldType == ftTimeStamp;
}

std::string DateTimeText(const TDbValue& value) {
    // A null date gets this fixed text, where OwnText would give an empty one.
    if (IsNull(value)) return DayZeroText;
    if (const auto* date = std::get_if<TDbDateTime>(&value)) return json::DateTimeToText(date->Value);
    return OwnText(value);  // stored text that is no date stays as it is
}

[[noreturn]] void NotValid(std::string_view text, std::string_view what, std::string_view fieldName) {
    throw TDbError("'" + std::string(text) + "' is not a valid " + std::string(what) + " value for field '" +
                   std::string(fieldName) + "'.");
}

}  // namespace

// Splits the rounded number into bare digits and a decimal exponent, then places the point itself.
// 1234.5 becomes 1.23450000000000e+03, so digits is 12345 and exponent 3; the first 4 digits go
// before the point and the result is 1234.5.
std::string FormatFloat(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Negative zero compares equal to 0 and gives "0" as well.
    if (value == 0) return "0";
    // Rounded to 15 significant digits first: the rounding decides the notation.
    char scientific[40];
    // The precision counts digits after the point, hence 14 for 15 in all. The longest output,
    // with sign and three-digit exponent, is 22 characters, so it fits the buffer. Rounding can
    // raise the exponent: 999999999999999.9 turns into 1.00000000000000e+15 and ends as 1E15.
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific,
                                       SignificantDigits - 1);
    const std::string_view text(scientific, static_cast<std::size_t>(written.ptr - scientific));
    const auto e = text.find('e');
    int exponent = 0;
    // from_chars takes a minus sign but rejects a plus, so the plus is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string result = value < 0 ? "-" : "";
    if (exponent >= -5 && exponent < SignificantDigits) {
        if (exponent < 0) {
            // 0.00012 has digits 12 and exponent -4, so three zeros follow the point.
            result += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else if (digits.size() <= static_cast<std::size_t>(exponent) + 1) {
            // A whole number gets its stripped zeros back: 1500 has digits 15 and exponent 3, so
            // two zeros are added.
            result += digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
        } else {
            result += digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                      digits.substr(static_cast<std::size_t>(exponent) + 1);
        }
    } else {
        // 0.00000015 has digits 15 and exponent -7 and becomes 1.5E-7.
        result += digits.substr(0, 1);
        if (digits.size() > 1) result += "." + digits.substr(1);
        result += "E" + std::to_string(exponent);
    }
    return result;
}

// The visitor has one overload for each kind in TDbValue, and a new kind needs its own. Bytes come
// back raw; Base64 is added only in TextForm. Null and empty text look the same here.
std::string OwnText(const TDbValue& value) {
    struct TRender {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(double number) const { return FormatFloat(number); }
        std::string operator()(bool flag) const { return flag ? "True" : "False"; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(const TDbBytes& bytes) const { return bytes.Bytes; }
        std::string operator()(const TDbDateTime& date) const { return json::DateTimeToText(date.Value); }
    };
    return std::visit(TRender{}, value);
}

json::Value TextForm(const TDbValue& value, int fieldType) {
    if (fieldType == ftFloat) {
        if (IsNull(value)) return json::Value::String("0");
        // An integer or text stored in a float column falls through to OwnText below.
        if (const auto* number = std::get_if<double>(&value)) return json::Value::String(FormatFloat(*number));
    }
    if (IsDateTimeType(fieldType)) return json::Value::String(DateTimeText(value));
    if (fieldType == ftBlob) {
        const auto* bytes = std::get_if<TDbBytes>(&value);
        // A null blob encodes no bytes, and text stored in a blob column is encoded as its own
        // bytes.
        return json::Value::String(json::EncodeBase64Line(bytes ? bytes->Bytes : OwnText(value)));
    }
    return json::Value::String(OwnText(value));
}

json::Value TypedForm(const TDbValue& value, int fieldType) {
    if (fieldType == ftFloat) {
        if (IsNull(value)) return json::Value::Number("0");
        // JSON has no number for NaN or infinity, so these fall through to the last line and go
        // out as strings such as "NAN".
        if (const auto* number = std::get_if<double>(&value); number && std::isfinite(*number)) {
            return json::Value::Number(FormatFloat(*number));
        }
        if (const auto* number = std::get_if<std::int64_t>(&value)) return json::Value::Number(*number);
    } else if (IsIntegerType(fieldType)) {
        if (IsNull(value)) return json::Value::Number(std::int64_t{0});
        if (const auto* number = std::get_if<std::int64_t>(&value)) return json::Value::Number(*number);
    } else if (fieldType == ftBoolean) {
        if (IsNull(value)) return json::Value::Boolean(false);
        if (const auto* flag = std::get_if<bool>(&value)) return json::Value::Boolean(*flag);
    } else if (IsDateTimeType(fieldType) || fieldType == ftBlob) {
        return TextForm(value, fieldType);
    }
    // A stored value of another kind than its column's (text in an INTEGER
    // column) keeps its own text rather than being forced into a number.
    return json::Value::String(OwnText(value));
}

TDbValue RowValue(const json::Value& member, std::string_view fieldName, int fieldType) {
    std::string text;
    if (!json::GetText(&member, "", text)) {
        throw TDbError("The value of field '" + std::string(fieldName) + "' must be a text, a number or a Boolean.");
    }
    // Wrapping the text again lets the number 5 and the text "5" go through the same parsing.
    const json::Value textValue = json::Value::String(text);
    if (fieldType == ftFloat) {
        double number = 0;
        if (!json::GetDouble(&textValue, "", number)) NotValid(text, "floating point", fieldName);
        return number;
    }
    // TDbDateTime knows three kinds, so a timestamp is stored as ftDateTime while the others keep
    // their own code.
    if (IsDateTimeType(fieldType)) return TDbDateTime{json::TextToDateTime(text), fieldType == ftTimeStamp ? ftDateTime : fieldType};
    if (fieldType == ftBlob) return TDbBytes{json::DecodeBase64(text)};
    // The rest is the access layer's own conversion of the column's text: an
    // empty text clears a column that does not hold text.
    const bool holdsText = !IsIntegerType(fieldType) && fieldType != ftBoolean;
    // Type codes that are neither integer nor Boolean end here, ftCurrency and ftBCD among them,
    // and pass as text. An empty text stays an empty text and does not become null.
    if (holdsText) return text;
    // The empty braces give the variant's first alternative, which is null.
    if (text.empty() || member.isNull()) return {};
    if (fieldType == ftBoolean) {
        bool flag = false;
        if (!json::GetBoolean(&textValue, "", flag)) NotValid(text, "boolean", fieldName);
        return flag;
    }
    std::int64_t number = 0;
    if (!json::GetLargeInteger(&textValue, "", number)) NotValid(text, "integer", fieldName);
    return number;
}

}  // namespace corvane::services::database
