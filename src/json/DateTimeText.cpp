/*
 * Converts between the host's day-count date-time, its separate calendar fields and a
 * fixed-position text. The fields are the meeting point: writing text first decodes the number
 * into fields, and reading text fills the fields and then encodes them. Range checks on fields sit
 * in the encoder, so a text, the clock and a direct caller meet the same limits. Encoder and
 * decoder share the epoch and the rule for values before it, so a change to one needs the matching
 * change in the other.
 */
#include "json/DateTimeText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace corvane::json {

namespace {

using namespace std::chrono;

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr sys_days kEpoch = year{1899} / December / 30;
// Days of 0001-01-01 and of 9999-12-31 counted from the epoch.
constexpr std::int64_t kFirstDay = (sys_days(year{1} / January / 1) - kEpoch).count();
constexpr std::int64_t kLastDay = (sys_days(year{9999} / December / 31) - kEpoch).count();

void CheckRange(const char* field, int value, int low, int high) {
    if (value < low || value > high)
        throw DateTimeError(std::string(field) + " " + std::to_string(value) + " is out of range");
}

// The text form's fields: name, first position (counted from 1), width.
struct Field {
    const char* name;
    std::size_t position;
    std::size_t width;
    int DateTimeParts::*member;
};

constexpr Field kFields[] = {
    {"year", 1, 4, &DateTimeParts::year},     {"month", 6, 2, &DateTimeParts::month},
    {"day", 9, 2, &DateTimeParts::day},       {"hour", 12, 2, &DateTimeParts::hour},
    {"minute", 15, 2, &DateTimeParts::minute}, {"second", 18, 2, &DateTimeParts::second},
    {"millisecond", 21, 3, &DateTimeParts::millisecond},
};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

TDateTime EncodeDateTime(const DateTimeParts& parts) {
    // Year and month are checked before the date is built, so that the narrow chrono types receive
    // values they can hold.
    CheckRange("year", parts.year, 1, 9999);
    CheckRange("month", parts.month, 1, 12);
    const year_month_day date{year{parts.year}, month{static_cast<unsigned>(parts.month)},
                              day{static_cast<unsigned>(parts.day)}};
    // The calendar check knows month lengths and leap years: 29 February passes for 2024 and fails
    // for 2023.
    if (!date.ok()) {
        throw DateTimeError("day " + std::to_string(parts.day) + " is out of range for month " +
                            std::to_string(parts.month) + " of " + std::to_string(parts.year));
    }
    CheckRange("hour", parts.hour, 0, 23);
    CheckRange("minute", parts.minute, 0, 59);
    CheckRange("second", parts.second, 0, 59);
    CheckRange("millisecond", parts.millisecond, 0, 999);

    const double days = static_cast<double>((sys_days(date) - kEpoch).count());
    // The sum stays in whole milliseconds until one division: 06:00 is 21,600,000 / 86,400,000 =
    // 0.25. It is at most 86,399,999, which fits an int.
    const double time =
        static_cast<double>(((parts.hour * 60 + parts.minute) * 60 + parts.second) * 1000 + parts.millisecond) /
        kMsPerDay;
    // Before the epoch the time of day still counts forward from midnight:
    // 1899-12-29 06:00 is -1.25.
    return days >= 0 ? days + time : days - time;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    const auto outOfRange = [value] {
        return DateTimeError("the date-time value " + std::to_string(value) + " lies outside the years 1 to 9999");
    };
    // Rounding the whole value lets 23:59:59.9996 carry into the next day.
    const double totalMs = std::round(value * kMsPerDay);
    // Far beyond year 9999, and small enough to convert to an integer safely.
    if (!(std::abs(totalMs) < 1e15))
        throw outOfRange();
    // NaN has gone too: an ordered comparison with it is false, so the negated test above throws.
    const auto total = static_cast<std::int64_t>(totalMs);
    // The integer part is the day, the fraction's absolute value the time of day.
    const std::int64_t dayNumber = total / kMsPerDay;
    if (dayNumber < kFirstDay || dayNumber > kLastDay)
        throw outOfRange();
    // The division above cuts toward zero, so the remainder is taken from the magnitude: -1.25 is
    // -108,000,000 ms, which gives day -1 and 21,600,000 ms, or 1899-12-29 06:00. -0.25 gives day
    // 0 and 06:00, just as 0.25 does.
    std::int64_t ms = (total < 0 ? -total : total) % kMsPerDay;

    const year_month_day date{kEpoch + days{dayNumber}};
    DateTimeParts parts;
    parts.year = static_cast<int>(date.year());
    parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
    parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    parts.second = static_cast<int>(ms % 60);
    ms /= 60;
    parts.minute = static_cast<int>(ms % 60);
    parts.hour = static_cast<int>(ms / 60);
    return parts;
}

std::string DateTimeToText(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    // Written by hand: rows of dates go through here by the hundred thousand.
    std::string text = "0000-00-00T00:00:00.000Z";
    // Fills digits from the right, `end` being one past the field, and leaves the template's zeros
    // in front: put(10, 5) changes only text[9] and gives "05". The width is not checked here, so
    // it relies on the ranges DecodeDateTime yields.
    const auto put = [&text](std::size_t end, int number) {
        for (std::size_t at = end; number > 0; number /= 10) text[--at] = static_cast<char>('0' + number % 10);
    };
    put(4, p.year);
    put(7, p.month);
    put(10, p.day);
    put(13, p.hour);
    put(16, p.minute);
    put(19, p.second);
    put(23, p.millisecond);
    return text;
}

TDateTime TextToDateTime(std::string_view text) {
    DateTimeParts parts;
    for (const Field& field : kFields) {
        // substr throws std::out_of_range for a start past the end, so a short text gives an empty
        // view here and gets the DateTimeError below.
        const std::string_view digits =
            field.position <= text.size() ? text.substr(field.position - 1, field.width) : std::string_view();
        if (digits.empty()) {
            throw DateTimeError(Quoted(text) + " is not a date-time: no digits for the " + field.name + " at position " +
                                std::to_string(field.position));
        }
        int number = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') {
                throw DateTimeError(Quoted(text) + " is not a date-time: a non-digit in the " + field.name +
                                    " at position " + std::to_string(field.position));
            }
            number = number * 10 + (c - '0');
        }
        parts.*field.member = number;
    }
    // The encoder knows only the fields; its message, such as "month 13 is out of range", is
    // wrapped so that the text is named too.
    try {
        return EncodeDateTime(parts);
    } catch (const DateTimeError& error) {
        throw DateTimeError(Quoted(text) + " is not a date-time: " + error.what());
    }
}

TDateTime Now() {
    const auto now = system_clock::now();
    // Seconds and milliseconds come from one clock reading; two readings could straddle a second
    // and pair the old second with new milliseconds.
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // A leap second (tm_sec 60) is held at the last second of its minute.
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           std::min(local.tm_sec, 59), static_cast<int>(ms)});
}

}  // namespace corvane::json
