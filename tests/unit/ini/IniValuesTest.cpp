/*
 * Pins down how numbers, dates, date patterns and raw bytes turn into ini text and back. One group
 * runs against system locales: its fixture takes a snapshot of a locale, and the tests hand the
 * resulting forms to the format and parse calls. The other groups need no locale, because they
 * build a TLocaleForms by hand or call functions that work on text alone. Unreadable numbers and
 * dates and unusable patterns are expected as an empty optional, while HexToBytes returns the
 * bytes it got before the bad spot.
 */
#include "IniFixture.h"

#include "json/DateTimeText.h"
#include "services/ini/IniValues.h"
#include "services/ini/LocaleDateTime.h"

#include <cstdint>
#include <limits>
#include <optional>

using namespace corvane;
using json::DateTimeToText;
using json::TextToDateTime;
using services::TDateTimeForm;

namespace {

// An empty optional passes through as empty, so a single comparison covers both "parsed to this
// moment" and "refused". Going through ISO text also makes a mismatch print a date instead of a
// day count.
std::optional<std::string> IsoOf(std::optional<json::TDateTime> value) {
    return value ? std::optional(DateTimeToText(*value)) : std::nullopt;
}

// Expected results for one locale. Name ends up in the test's name, so it has to be unique and
// alphanumeric; Locale is the name passed to the system.
struct TLocaleCase {
    const char* Name;
    const char* Locale;
    std::string Decimal;         // 3.5
    std::string ForeignDecimal;  // 3.5 with the other separator
    std::string Date;            // 2024-03-05
    std::string DateTime;        // 2024-03-05 14:07:09
    std::string Time;            // 14:07:09
    // ISO text, unlike the fields above, because the value is compared after being read back.
    std::string EarlyYear;       // 0099-01-02 written and read back
};

// WithParamInterface is used instead of TestWithParam because the base fixture already brings in
// testing::Test, which may be inherited only once.
class LocaleFormsTest : public test::LocaleDirFixture, public testing::WithParamInterface<TLocaleCase> {
protected:
    // The base fixture has to be set up first. A false result from the snapshot counts as a
    // missing locale, and skipping here keeps the test body from running, so Forms() is not
    // compared with the texts of a locale that was not loaded.
    void SetUp() override {
        test::LocaleDirFixture::SetUp();
        if (!services::TakeLocaleSnapshot(GetParam().Locale))
            GTEST_SKIP() << "locale " << GetParam().Locale << " is not installed";
    }
    // Takes no locale, so the result rests on the snapshot SetUp has taken.
    const services::TLocaleForms& Forms() { return services::LocaleForms(); }
};

TEST_P(LocaleFormsTest, WritesTheLocaleForms) {
    // The 250 milliseconds appear in none of the expected texts: writing drops them, which is why
    // reading back yields .000.
    const json::TDateTime value = TextToDateTime("2024-03-05T14:07:09.250Z");
    EXPECT_EQ(services::FormatIniFloat(3.5, Forms()), GetParam().Decimal);
    EXPECT_EQ(services::FormatIniDateTime(value, TDateTimeForm::Date, Forms()), GetParam().Date);
    EXPECT_EQ(services::FormatIniDateTime(value, TDateTimeForm::DateTime, Forms()), GetParam().DateTime);
    EXPECT_EQ(services::FormatIniDateTime(value, TDateTimeForm::Time, Forms()), GetParam().Time);
}

TEST_P(LocaleFormsTest, ReadsTheLocaleFormsBack) {
    EXPECT_EQ(services::ParseIniFloat(GetParam().Decimal, Forms()), 3.5);
    EXPECT_EQ(IsoOf(services::ParseIniDateTime(GetParam().Date, TDateTimeForm::Date, Forms())),
              "2024-03-05T00:00:00.000Z");
    EXPECT_EQ(IsoOf(services::ParseIniDateTime(GetParam().DateTime, TDateTimeForm::DateTime, Forms())),
              "2024-03-05T14:07:09.000Z");
    EXPECT_EQ(IsoOf(services::ParseIniDateTime(GetParam().Date, TDateTimeForm::DateTime, Forms())),
              "2024-03-05T00:00:00.000Z")
        << "a date alone is a date and time at midnight";
    // A time without a date falls on day zero, so the value is the fraction of the day alone:
    // 14:07:09 is 50829 of 86400 seconds, about 0.588.
    EXPECT_EQ(IsoOf(services::ParseIniDateTime(GetParam().Time, TDateTimeForm::Time, Forms())),
              "1899-12-30T14:07:09.000Z");
}

TEST_P(LocaleFormsTest, RefusesOtherForms) {
    // The whole text has to match. Under the C locale "3,5" must be refused, not read as 3 up to
    // the comma.
    EXPECT_EQ(services::ParseIniFloat(GetParam().ForeignDecimal, Forms()), std::nullopt);
    // Too few fields, no digits, or one field too many. "1/2/3/4" starts like a slash-separated
    // date, so it checks that leftover text is not ignored.
    for (const char* text : {"", "x", "2024", "1/2/3/4", "12"}) {
        EXPECT_EQ(services::ParseIniDateTime(text, TDateTimeForm::Date, Forms()), std::nullopt) << text;
        EXPECT_EQ(services::ParseIniDateTime(text, TDateTimeForm::DateTime, Forms()), std::nullopt) << text;
    }
    // The forms are not interchangeable. The single exception is the DateTime form, which accepts
    // a bare date.
    EXPECT_EQ(services::ParseIniDateTime(GetParam().Time, TDateTimeForm::Date, Forms()), std::nullopt);
    EXPECT_EQ(services::ParseIniDateTime(GetParam().Date, TDateTimeForm::Time, Forms()), std::nullopt);
    // Hours end at 23; 24:00:00 is not taken as midnight of the next day.
    EXPECT_EQ(services::ParseIniDateTime("24:00:00", TDateTimeForm::Time, Forms()), std::nullopt);
}

// Four-digit year forms keep early years; two-digit ones cannot tell 99 from 1999.
TEST_P(LocaleFormsTest, EarlyYearsComeBackAsTheFormAllows) {
    const json::TDateTime value = TextToDateTime("0099-01-02T00:00:00.000Z");
    // The text comes from the writer itself. With a two-digit year, 0099 is written as 99 and read
    // back as 1999; with a four-digit year it stays 0099.
    const std::string text = services::FormatIniDateTime(value, TDateTimeForm::Date, Forms());
    EXPECT_EQ(IsoOf(services::ParseIniDateTime(text, TDateTimeForm::Date, Forms())), GetParam().EarlyYear) << text;
}

// The C locale exists on every system, while the other two are skipped where absent. The final
// lambda replaces the numeric suffix of each test name with the case's Name.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleFormsTest,
                         testing::Values(TLocaleCase{"C", "C", "3.5", "3,5", "03/05/24", "03/05/24 14:07:09",
                                                     "14:07:09", "1999-01-02T00:00:00.000Z"},
                                         TLocaleCase{"German", "de_DE.UTF-8", "3,5", "3.5", "05.03.2024",
                                                     "05.03.2024 14:07:09", "14:07:09", "0099-01-02T00:00:00.000Z"},
                                         TLocaleCase{"French", "fr_FR.UTF-8", "3,5", "3.5", "05/03/2024",
                                                     "05/03/2024 14:07:09", "14:07:09", "0099-01-02T00:00:00.000Z"}),
                         [](const testing::TestParamInfo<TLocaleCase>& info) { return info.param.Name; });

// One text with the result expected at 64 and at 32 bits. An empty optional means the text is
// refused at that width, so a number can be valid in Large and refused in Small.
struct TIntegerCase {
    const char* Text;
    std::optional<std::int64_t> Large;
    std::optional<std::int32_t> Small;
};

class IniIntegerTest : public testing::TestWithParam<TIntegerCase> {};

TEST_P(IniIntegerTest, ReadsDecimalAndHexadecimal) {
    EXPECT_EQ(services::ParseIniInt64(GetParam().Text), GetParam().Large);
    EXPECT_EQ(services::ParseIniInt32(GetParam().Text), GetParam().Small);
}

// Converts to an empty optional of whatever type a table needs, so the integer and the pattern
// cases share it.
constexpr auto kNone = std::nullopt;
constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

// Hexadecimal digits fill the bits of the target width: $FFFFFFFF is 4294967295 in 64 bits but -1
// in 32, and sixteen F digits give -1 in 64 bits and do not fit 32. Decimal text is checked
// against the signed range, so 2147483648 is refused at 32 bits while -2147483648 is accepted. A
// prefix without digits, a second sign and blanks on either side are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniIntegerTest,
    testing::Values(TIntegerCase{"42", 42, 42}, TIntegerCase{"-42", -42, -42}, TIntegerCase{"+7", 7, 7},
                    TIntegerCase{"007", 7, 7}, TIntegerCase{"$FF", 255, 255}, TIntegerCase{"0x1f", 31, 31},
                    TIntegerCase{"0X10", 16, 16}, TIntegerCase{"-$10", -16, -16},
                    TIntegerCase{"$FFFFFFFF", 4294967295, -1}, TIntegerCase{"$FFFFFFFFFFFFFFFF", -1, kNone},
                    TIntegerCase{"$10000000000000000", kNone, kNone}, TIntegerCase{"2147483648", 2147483648, kNone},
                    TIntegerCase{"-2147483648", -2147483648LL, std::numeric_limits<std::int32_t>::min()},
                    TIntegerCase{"9223372036854775807", kLargest, kNone},
                    TIntegerCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), kNone},
                    TIntegerCase{"9223372036854775808", kNone, kNone}, TIntegerCase{"", kNone, kNone},
                    TIntegerCase{"abc", kNone, kNone}, TIntegerCase{"1.5", kNone, kNone},
                    TIntegerCase{"1e3", kNone, kNone}, TIntegerCase{" 1", kNone, kNone},
                    TIntegerCase{"1 ", kNone, kNone}, TIntegerCase{"$", kNone, kNone}, TIntegerCase{"0x", kNone, kNone},
                    TIntegerCase{"--1", kNone, kNone}, TIntegerCase{"+-1", kNone, kNone},
                    TIntegerCase{"true", kNone, kNone}));

TEST(IniFloatTest, WritesTheShortestExactText) {
    const services::TLocaleForms comma{"%d.%m.%Y", "%H:%M:%S", "", "", ","};
    // 0.1 and 1/3 have no exact binary form, and the last two are the smallest and largest
    // positive doubles. The comparison is exact, so the writer must give enough digits to recover
    // the same double.
    for (const double value : {0.1, 1.0 / 3, -2.5, 100.0, 1e20, 5e-324, 1.7976931348623157e308}) {
        const std::string text = services::FormatIniFloat(value, comma);
        EXPECT_EQ(services::ParseIniFloat(text, comma), value) << text;
    }
    // Whole numbers carry no separator, and 1e20 takes the exponent form, five characters instead
    // of 21 digits.
    EXPECT_EQ(services::FormatIniFloat(100, comma), "100");
    EXPECT_EQ(services::FormatIniFloat(-0.001, comma), "-0,001");
    EXPECT_EQ(services::FormatIniFloat(1e20, comma), "1e+20");
}

TEST(IniFloatTest, ReadsOnlyNumbers) {
    const services::TLocaleForms point{"%m/%d/%y", "%H:%M:%S", "AM", "PM", "."};
    EXPECT_EQ(services::ParseIniFloat("1e3", point), 1000);
    EXPECT_EQ(services::ParseIniFloat(".5", point), 0.5);
    EXPECT_EQ(services::ParseIniFloat("+1.5", point), 1.5);
    EXPECT_EQ(services::ParseIniFloat("-7", point), -7);
    // "1e999" exceeds the range of a double and is refused, not read as infinity. "inf" and "nan"
    // are refused although common number readers accept them, and "+-1" checks that skipping a
    // plus does not let a minus follow.
    for (const char* text : {"", "inf", "nan", "-inf", "1e999", "1.5x", "1,5", "0x10", "+-1", " 1"})
        EXPECT_EQ(services::ParseIniFloat(text, point), std::nullopt) << text;
}

TEST(IniBytesTest, HexadecimalBothWays) {
    // The explicit length 4 is needed because the first byte is zero; without it the string would
    // end there and be empty.
    EXPECT_EQ(services::BytesToHex(std::string("\x00\xAB\xFF\x10", 4)), "00ABFF10");
    EXPECT_EQ(services::BytesToHex(""), "");
    EXPECT_EQ(services::HexToBytes("00abFF10"), std::string("\x00\xAB\xFF\x10", 4));
    EXPECT_EQ(services::HexToBytes("ABC"), "\xAB") << "a lone last digit is dropped";
    // The pairs are "AB", then " C", which is not hexadecimal, so the later "CD" is not reached.
    EXPECT_EQ(services::HexToBytes("AB CD"), "\xAB") << "reading stops at the first pair that is no byte";
    EXPECT_EQ(services::HexToBytes("0G12"), "");
}

// AmPm is the locale's own pattern for %r. Expanded is empty where the pattern cannot be used.
struct TPatternCase {
    const char* Pattern;
    const char* AmPm;
    std::optional<std::string> Expanded;
};

class DateTimePatternTest : public testing::TestWithParam<TPatternCase> {};

TEST_P(DateTimePatternTest, SpellsOutCompositeDirectives) {
    EXPECT_EQ(services::ExpandDateTimePattern(GetParam().Pattern, GetParam().AmPm), GetParam().Expanded);
}

// %r takes the AmPm pattern, but falls back to "%I:%M:%S %p" when that is empty or is %r again,
// which would leave nothing spelled out. The modifiers E and O are dropped. Names of days and
// months (%a, %B) and a percent sign at the very end make the whole pattern unusable.
INSTANTIATE_TEST_SUITE_P(Patterns, DateTimePatternTest,
                         testing::Values(TPatternCase{"%d.%m.%Y", "", "%d.%m.%Y"}, TPatternCase{"%D", "", "%m/%d/%y"},
                                         TPatternCase{"%F", "", "%Y-%m-%d"}, TPatternCase{"%T", "", "%H:%M:%S"},
                                         TPatternCase{"%R", "", "%H:%M"},
                                         TPatternCase{"%r", "%I:%M:%S %p", "%I:%M:%S %p"},
                                         TPatternCase{"%r", "%l.%M %p", "%l.%M %p"},
                                         TPatternCase{"%r", "%r", "%I:%M:%S %p"}, TPatternCase{"%r", "", "%I:%M:%S %p"},
                                         TPatternCase{"%Ey-%Om", "", "%y-%m"}, TPatternCase{"%e %k %%", "", "%e %k %%"},
                                         TPatternCase{"%a %d", "", kNone}, TPatternCase{"%B", "", kNone},
                                         TPatternCase{"%d%", "", kNone}));

// A plain TEST may share this suite name because the parameterized tests run under
// "Patterns/DateTimePatternTest".
TEST(DateTimePatternTest, TwelveHourClock) {
    const services::TLocaleForms forms{"%m/%d/%Y", "%I:%M:%S %p", "AM", "PM", "."};
    const auto format = [&](const char* iso) {
        return services::FormatByPattern(forms.TimeFormat, TextToDateTime(iso), forms);
    };
    // Hour 0 is written as 12 AM and hour 12 stays 12 PM; from 13 on, 12 is subtracted, so 23
    // becomes 11 PM.
    EXPECT_EQ(format("2000-01-01T00:05:00.000Z"), "12:05:00 AM");
    EXPECT_EQ(format("2000-01-01T12:00:00.000Z"), "12:00:00 PM");
    EXPECT_EQ(format("2000-01-01T23:59:59.000Z"), "11:59:59 PM");
    const auto parse = [&](const char* text) { return IsoOf(services::ParseByPattern(text, forms.TimeFormat, forms)); };
    // The marker matches in either case. Reading reverses the rule above: 12 am is hour 0, and 1
    // PM is 1 + 12 = 13.
    EXPECT_EQ(parse("12:05:00 am"), "1899-12-30T00:05:00.000Z");
    EXPECT_EQ(parse("1:02:03 PM"), "1899-12-30T13:02:03.000Z");
    // Hours run from 1 to 12 here, so 13 and 0 are refused even with a marker. Without a marker
    // the half of the day is unknown, so that fails too.
    EXPECT_EQ(parse("13:00:00 PM"), std::nullopt);
    EXPECT_EQ(parse("0:00:00 AM"), std::nullopt);
    EXPECT_EQ(parse("12:00:00"), std::nullopt);
}

TEST(DateTimePatternTest, ReadsLeniently) {
    const services::TLocaleForms forms{"%d.%m.%Y", "%H:%M:%S", "", "", ","};
    const auto parse = [&](const char* text) { return IsoOf(services::ParseByPattern(text, forms.DateFormat, forms)); };
    EXPECT_EQ(parse("5.3.2024"), "2024-03-05T00:00:00.000Z");
    EXPECT_EQ(parse(" 05.03.2024\t"), "2024-03-05T00:00:00.000Z");
    // Two digits are accepted even where the pattern has a four-digit year. The century changes
    // between 68 and 69: 68 gives 2068, 69 gives 1969.
    EXPECT_EQ(parse("05.03.24"), "2024-03-05T00:00:00.000Z");
    EXPECT_EQ(parse("05.03.68"), "2068-03-05T00:00:00.000Z");
    EXPECT_EQ(parse("05.03.69"), "1969-03-05T00:00:00.000Z");
    // April has 30 days; the surplus day is refused, not carried into May.
    EXPECT_EQ(parse("31.04.2024"), std::nullopt);
    // Separators must be those of the pattern, and nothing but white space may follow the year.
    EXPECT_EQ(parse("05-03-2024"), std::nullopt);
    EXPECT_EQ(parse("05.03.20245"), std::nullopt);
    EXPECT_EQ(parse("05.03.2024x"), std::nullopt);
}

}  // namespace
