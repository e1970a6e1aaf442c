/*
 * Checks how database values turn into JSON for the page and how JSON from the page turns back
 * into database values. FormatFloat is tested first, since the text and typed forms of floats
 * follow its notation. TextForm and TypedForm are then run over the same table of values, with the
 * field type deciding what a null becomes. RowValue covers the way back, including the errors for
 * values that do not fit their column.
 */
#include "services/database/ValueForms.h"

#include "json/DateTimeText.h"
#include "json/Parser.h"
#include "json/Writer.h"
#include "services/database/drivers/Driver.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace corvane::services::database {
namespace {

struct FloatCase {
    double Value;
    const char* Text;
};

// Values are rounded to 15 significant digits, so 0.1 + 0.2 gives "0.3". Fixed notation ends where
// more than 15 integer digits would be needed (999999999999999 stays, 1e15 becomes "1E15") and
// below 0.00001 (0.000001 becomes "1E-6"). The exponent has neither a plus sign nor leading zeros.
TEST(FloatFormat, GeneralFormatWithFifteenDigits) {
    const FloatCase cases[] = {
        {0, "0"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {0.000001, "1E-6"},
        {0.00000015, "1.5E-7"},
        {123456789012345, "123456789012345"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {1234567890123456, "1.23456789012346E15"},
        {1e20, "1E20"},
        {-1.5e300, "-1.5E300"},
        {100, "100"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloat(value), text) << value;
}

// German number format uses a decimal comma, so a formatter that follows the C locale would give
// "2,5" here.
TEST(FloatFormat, IgnoresTheLocale) {
    // The name is copied because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale changes nothing, so skipping here leaves no locale to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 missing";
    EXPECT_EQ(FormatFloat(2.5), "2.5");
    EXPECT_EQ(OwnText(TDbValue{1.25}), "1.25");
    // The locale belongs to the whole process and would leak into later tests. The checks above
    // are EXPECT, not ASSERT, so a failed one still gets here.
    std::setlocale(LC_ALL, before.c_str());
}

// One value with both of its expected JSON forms. A Value of {} is the null value.
struct FormCase {
    const char* Name;
    TDbValue Value;
    int FieldType;
    const char* Text;   // message 54, as JSON
    const char* Typed;  // message 85, as JSON
};

// Nulls need the most care, as the two forms differ. A null integer is "" as text but 0 when
// typed, a null Boolean is "" but false, and a null float is "0" and 0. Null dates and times
// become 1899-12-30, day zero of TDateTime. Text that does not suit its column passes through
// unchanged in both forms.
TEST(ValueForms, TextAndTypedFormsByFieldType) {
    const json::TDateTime may6 = json::EncodeDateTime({2023, 5, 6, 0, 0, 0, 0});
    const json::TDateTime may6Time = json::EncodeDateTime({2023, 5, 6, 7, 8, 9, 123});
    const FormCase cases[] = {
        {"float", 2.5, ftFloat, R"("2.5")", "2.5"},
        {"small float", 0.000001, ftFloat, R"("1E-6")", "1E-6"},
        {"null float", {}, ftFloat, R"("0")", "0"},
        {"int64", std::int64_t{5000000000}, ftLargeint, R"("5000000000")", "5000000000"},
        {"int64 max", std::int64_t{9223372036854775807}, ftLargeint, R"("9223372036854775807")", "9223372036854775807"},
        {"auto-inc", std::int64_t{17}, ftAutoInc, R"("17")", "17"},
        {"null integer", {}, ftLargeint, R"("")", "0"},
        {"text in an integer column", std::string("n/a"), ftLargeint, R"("n/a")", R"("n/a")"},
        {"true", true, ftBoolean, R"("True")", "true"},
        {"false", false, ftBoolean, R"("False")", "false"},
        {"null Boolean", {}, ftBoolean, R"("")", "false"},
        {"date", TDbDateTime{may6, ftDate}, ftDate, R"("2023-05-06T00:00:00.000Z")", R"("2023-05-06T00:00:00.000Z")"},
        {"date-time", TDbDateTime{may6Time, ftDateTime}, ftDateTime, R"("2023-05-06T07:08:09.123Z")",
         R"("2023-05-06T07:08:09.123Z")"},
        {"null date", {}, ftDate, R"("1899-12-30T00:00:00.000Z")", R"("1899-12-30T00:00:00.000Z")"},
        {"null time", {}, ftTime, R"("1899-12-30T00:00:00.000Z")", R"("1899-12-30T00:00:00.000Z")"},
        {"stored text that is no date", std::string("soon"), ftDate, R"("soon")", R"("soon")"},
        {"blob", TDbBytes{std::string("\x00\x01\xff", 3)}, ftBlob, R"("AAH/")", R"("AAH/")"},
        {"empty blob", TDbBytes{}, ftBlob, R"("")", R"("")"},
        {"null blob", {}, ftBlob, R"("")", R"("")"},
        {"text", std::string("Zoë"), ftWideString, R"("Zo\u00eb")", R"("Zo\u00eb")"},
        {"null text", {}, ftWideString, R"("")", R"("")"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(json::WriteAscii(TextForm(c.Value, c.FieldType)), c.Text);
        EXPECT_EQ(json::WriteAscii(TypedForm(c.Value, c.FieldType)), c.Typed);
    }
}

struct RowCase {
    const char* Json;  // the member's value
    int FieldType;
    TDbValue Expected;
};

// The same column type accepts several JSON kinds: 5000000000 and "42" both fill an integer
// column, while "" and null both give a null. A date column keeps the time of day and differs only
// in its type tag. A number for a text column keeps its spelling, so 12.50 does not shrink to
// 12.5.
TEST(ValueForms, RowValuesByFieldType) {
    const json::TDateTime may6 = json::EncodeDateTime({2023, 5, 6, 7, 8, 9, 123});
    const RowCase cases[] = {
        {R"("2.5")", ftFloat, 2.5},
        {"1e3", ftFloat, 1000.0},
        {R"("2023-05-06T07:08:09.123Z")", ftDateTime, TDbDateTime{may6, ftDateTime}},
        {R"("2023-05-06T07:08:09.123Z")", ftDate, TDbDateTime{may6, ftDate}},
        {R"("AAH/")", ftBlob, TDbBytes{std::string("\x00\x01\xff", 3)}},
        {"5000000000", ftLargeint, std::int64_t{5000000000}},
        {R"("42")", ftLargeint, std::int64_t{42}},
        {R"("")", ftLargeint, {}},
        {"null", ftLargeint, {}},
        {"true", ftBoolean, true},
        {R"("FALSE")", ftBoolean, false},
        {"0", ftBoolean, false},
        {"12.50", ftWideString, std::string("12.50")},
        {"true", ftWideString, std::string("true")},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.Json);
        // The blob row decodes Base64: "AAH/" is the bytes 00 01 FF. The expected string states
        // its length of 3, as it would otherwise end at the leading zero byte.
        EXPECT_EQ(RowValue(*json::Parse(c.Json), "F", c.FieldType), c.Expected);
    }
}

// Objects and arrays are refused by their kind whatever the column, so [1] for an integer column
// gets the general message and not the integer one.
TEST(ValueForms, RowValuesThatDoNotFitNameTheField) {
    const struct {
        const char* Json;
        int FieldType;
        const char* Error;
    } cases[] = {
        {R"("abc")", ftFloat, "'abc' is not a valid floating point value for field 'F'."},
        {R"("1,5")", ftFloat, "'1,5' is not a valid floating point value for field 'F'."},
        {R"("x")", ftLargeint, "'x' is not a valid integer value for field 'F'."},
        {"4.5", ftLargeint, "'4.5' is not a valid integer value for field 'F'."},
        {R"("yes")", ftBoolean, "'yes' is not a valid boolean value for field 'F'."},
        {"{}", ftWideString, "The value of field 'F' must be a text, a number or a Boolean."},
        {"[1]", ftLargeint, "The value of field 'F' must be a text, a number or a Boolean."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        // EXPECT_THROW would check only the type. The catch also compares the message, and
        // ADD_FAILURE reports a call that returns normally.
        try {
            RowValue(*json::Parse(c.Json), "F", c.FieldType);
            ADD_FAILURE() << "no error";
        } catch (const TDbError& error) {
            EXPECT_STREQ(error.what(), c.Error);
        }
    }
    // Bad dates surface as json::DateTimeError instead of TDbError, so code that catches only
    // TDbError misses them. Month 13 is refused, and so is a date without its time part.
    EXPECT_THROW(RowValue(*json::Parse(R"("2023-13-01T00:00:00.000Z")"), "F", ftDate), json::DateTimeError);
    EXPECT_THROW(RowValue(*json::Parse(R"("2023-05-06")"), "F", ftDate), json::DateTimeError);
}

}  // namespace
}  // namespace corvane::services::database
