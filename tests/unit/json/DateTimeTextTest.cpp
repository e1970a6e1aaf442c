/*
 * Checks the conversions between ISO text, a TDateTime and its calendar parts. A TDateTime is a
 * double whose whole part counts days from 1899-12-30 and whose fraction is the time of day. Text
 * is read into that double and written from it, while EncodeDateTime and DecodeDateTime link it to
 * the parts. The tests cover the sign rule before day zero, rounding to milliseconds, the limits
 * of years 1 and 9999, and the errors outside them. The last test compares the clock under a
 * temporarily changed time zone.
 */
#include "json/DateTimeText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace corvane::json {
namespace {

// Has to be a double: toDays below divides an integer count by it, and integer division would lose
// the time of day.
constexpr double kMsPerDay = 86'400'000;

// Compares field by field, so a failure shows which part is off and still reports the others.
void ExpectParts(const DateTimeParts& p, const DateTimeParts& expected) {
    EXPECT_EQ(p.year, expected.year);
    EXPECT_EQ(p.month, expected.month);
    EXPECT_EQ(p.day, expected.day);
    EXPECT_EQ(p.hour, expected.hour);
    EXPECT_EQ(p.minute, expected.minute);
    EXPECT_EQ(p.second, expected.second);
    EXPECT_EQ(p.millisecond, expected.millisecond);
}

TEST(DateTimeText, ExampleReadsAndWritesBack) {
    const TDateTime value = TextToDateTime("2023-05-06T07:08:09.123Z");
    ExpectParts(DecodeDateTime(value), {2023, 5, 6, 7, 8, 9, 123});
    EXPECT_EQ(DateTimeToText(value), "2023-05-06T07:08:09.123Z");
    EXPECT_EQ(DateTimeToText(value).size(), 24u);
}

TEST(DateTimeText, SeparatorsAndTheFinalLetterAreNotExamined) {
    const TDateTime full = TextToDateTime("2023-05-06T07:08:09.123Z");
    // Fields are taken by their position in the text. The offset +02:00 is therefore ignored, not
    // applied: the hour stays 7.
    for (const char* text : {"2023-05-06 07:08:09.123", "2023/05/06_07.08.09,123", "2023-05-06T07:08:09.123+02:00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextToDateTime(text), full);
    }
}

TEST(DateTimeText, DaysCountFromTheEndOf1899) {
    struct Case {
        DateTimeParts parts;
        TDateTime value;
    };
    // The fraction is read without its sign: -1.25 is day -1, 1899-12-29, plus a quarter of a day,
    // 06:00. The times are quarters and halves of a day, which a double holds exactly, so the
    // values can be compared for equality.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0},
        {{1900, 1, 1, 0, 0, 0, 0}, 2},
        {{2000, 1, 1, 12, 0, 0, 0}, 36526.5},
        {{2024, 2, 29, 18, 0, 0, 0}, 45351.75},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},  // before the epoch the time still counts forward
        {{1800, 1, 1, 18, 0, 0, 0}, -36522.75},
        {{1, 1, 1, 0, 0, 0, 0}, -693593},
        {{9999, 12, 31, 0, 0, 0, 0}, 2958465},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(EncodeDateTime(c.parts), c.value);
        ExpectParts(DecodeDateTime(c.value), c.parts);
    }
}

TEST(DateTimeText, EveryMillisecondSurvivesTheRoundTrip) {
    for (int year : {1, 1066, 1899, 1900, 2023, 9999}) {
        // The last second of the day is where a rounding error would spill into the next date.
        // Near year 9999 neighbouring doubles lie about 0.04 ms apart, still fine enough to tell
        // milliseconds apart.
        for (int ms : {0, 1, 499, 500, 998, 999}) {
            const DateTimeParts parts{year, 12, 31, 23, 59, 59, ms};
            SCOPED_TRACE(std::to_string(year) + " ms " + std::to_string(ms));
            ExpectParts(DecodeDateTime(EncodeDateTime(parts)), parts);
        }
    }
}

TEST(DateTimeText, DecodingRoundsToTheNearestMillisecondWithCarry) {
    // 0.4 ms rounds back to .999; 0.6 ms rounds up and carries through every field into the next
    // year.
    const TDateTime lastMs = EncodeDateTime({2023, 12, 31, 23, 59, 59, 999});
    EXPECT_EQ(DateTimeToText(lastMs + 0.4 / kMsPerDay), "2023-12-31T23:59:59.999Z");
    EXPECT_EQ(DateTimeToText(lastMs + 0.6 / kMsPerDay), "2024-01-01T00:00:00.000Z");

    // This value lies just short of -3. Below zero a later time means a larger magnitude, so 0.6
    // ms is subtracted, and the carry gives exactly -3, which is 1899-12-27.
    const TDateTime beforeEpoch = EncodeDateTime({1899, 12, 28, 23, 59, 59, 999});
    EXPECT_EQ(DateTimeToText(beforeEpoch - 0.6 / kMsPerDay), "1899-12-27T00:00:00.000Z");
}

TEST(DateTimeText, MalformedTextFailsNamingTextAndField) {
    struct Case {
        const char* text;
        const char* field;
    };
    // The field is the one the message must name. Text that ends early fails at the first field it
    // lacks: "2023-05-06" has a full date, so the hour is named. A blank does not count as a
    // digit, and second 60 is refused.
    const Case cases[] = {
        {"2023-05-06", "hour"},
        {"", "year"},
        {"2023-05-06T07:08:09", "millisecond"},
        {"2023-0x-06T07:08:09.123Z", "month"},
        {"2023-05-06T 7:08:09.123Z", "hour"},
        {"0000-01-01T00:00:00.000Z", "year"},
        {"2023-13-01T00:00:00.000Z", "month"},
        {"2023-00-01T00:00:00.000Z", "month"},
        {"2023-04-31T00:00:00.000Z", "day"},
        {"2023-02-29T00:00:00.000Z", "day"},
        {"2023-05-00T00:00:00.000Z", "day"},
        {"2023-05-06T24:00:00.000Z", "hour"},
        {"2023-05-06T23:60:00.000Z", "minute"},
        {"2023-05-06T23:59:60.000Z", "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Caught by hand because the message is examined as well; it must quote the whole input
        // and name the field.
        try {
            TextToDateTime(c.text);
            ADD_FAILURE() << "no error";
        } catch (const DateTimeError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find('"' + std::string(c.text) + '"'), std::string::npos) << message;
            EXPECT_NE(message.find(c.field), std::string::npos) << message;
        }
    }
    // The leap day is valid in 2024, so the refusal of 2023-02-29 above depends on the year.
    EXPECT_NO_THROW(TextToDateTime("2024-02-29T00:00:00.000Z"));
}

TEST(DateTimeText, ValuesOutsideTheCalendarFailToDecode) {
    // The first two lie one day beyond each end of the calendar. NaN needs its own case because
    // every ordered comparison with it is false, so it can slip through a plain range check.
    for (TDateTime value : {-693594.0, 2958466.0, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(DateTimeToText(value), DateTimeError);
    }
    // Smaller than -693593 and yet valid: the day is still -693593, and the half is noon.
    EXPECT_EQ(DateTimeToText(-693593.5), "0001-01-01T12:00:00.000Z");
    EXPECT_EQ(DateTimeToText(2958465.5), "9999-12-31T12:00:00.000Z");
}

// Sets a fixed zone 14 hours east of UTC, written in POSIX form so that it
// needs no zone database.
class FarEastZone : public testing::Test {
protected:
    // The old zone is copied into a string because setenv may invalidate the pointer from getenv.
    // FOldZone stays empty if TZ was unset, so TearDown can remove the variable again instead of
    // leaving an empty one.
    void SetUp() override {
        if (const char* zone = std::getenv("TZ"))
            FOldZone = zone;
        setenv("TZ", "XYZ-14", 1);
        tzset();
    }
    void TearDown() override {
        if (FOldZone)
            setenv("TZ", FOldZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    std::optional<std::string> FOldZone;
};

TEST_F(FarEastZone, NowIsTheLocalClockTime) {
    using namespace std::chrono;
    // At 1970-01-01T00:00Z this gives 25569 + 50400000 / 86400000, about 25569.583, which is 14:00
    // on the local clock.
    const auto toDays = [](system_clock::time_point t) {
        // 1970-01-01 is day 25569; the zone adds 14 hours.
        return 25569 + (floor<milliseconds>(t).time_since_epoch().count() + 14 * 3'600'000) / kMsPerDay;
    };
    const double before = toDays(system_clock::now());
    const TDateTime now = Now();
    const double after = toDays(system_clock::now());
    // The clock moves between calls, so the result is bracketed by two readings, with half a
    // millisecond of slack for rounding.
    EXPECT_GE(now, before - 0.5 / kMsPerDay);
    EXPECT_LE(now, after + 0.5 / kMsPerDay);
}

}  // namespace
}  // namespace corvane::json
