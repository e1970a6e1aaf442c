/*
 * Converts between the ISO text of dates and times and TDateTime values. Parsing first fills a
 * DateTimeParts while checking the shape of the text, then lets EncodeDateTime judge the values,
 * and reports either failure as an empty result. Writing goes the other way through
 * DecodeDateTime, in forms the parser can read back.
 */
#include "services/database/drivers/StoredDateTime.h"

#include <cstdio>

namespace corvane::services::database {

namespace {

// Reads `count` digits at `at`; false when any is missing.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "HH:MM[:SS[.SSS]]" from `at` to the end (a final "Z" allowed).
bool ParseTime(std::string_view text, std::size_t at, json::DateTimeParts& parts) {
    // Each length test comes before the characters it guards, as the text may end anywhere. Only
    // the shape is tested here, not the ranges.
    if (!Digits(text, at, 2, parts.hour) || text.size() < at + 5 || text[at + 2] != ':' ||
        !Digits(text, at + 3, 2, parts.minute)) {
        return false;
    }
    std::size_t next = at + 5;
    if (next < text.size() && text[next] == ':') {
        if (!Digits(text, next + 1, 2, parts.second)) return false;
        next += 3;
        if (next < text.size() && text[next] == '.') {
            // Up to three digits count; SQLite may keep more.
            std::size_t end = next + 1;
            int scale = 100;
            parts.millisecond = 0;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
                // The first digit counts hundreds: ".5" gives 500, and ".1239" gives 123 because
                // `scale` has reached 0 by the fourth digit.
                parts.millisecond += (text[end] - '0') * scale;
                scale /= 10;
                ++end;
            }
            if (end == next + 1) return false;
            next = end;
        }
    }
    if (next < text.size() && text[next] == 'Z') ++next;
    return next == text.size();
}

}  // namespace

std::optional<json::TDateTime> ParseStoredDateTime(std::string_view text) {
    json::DateTimeParts parts;
    bool valid;
    // A colon at index 2 tells "12:30" from "2024-05-01"; the date fields then keep their initial
    // values.
    if (text.size() >= 5 && text[2] == ':') {
        valid = ParseTime(text, 0, parts);
    } else {
        valid = Digits(text, 0, 4, parts.year) && text.size() >= 10 && text[4] == '-' && Digits(text, 5, 2, parts.month) &&
                text[7] == '-' && Digits(text, 8, 2, parts.day);
        if (valid && text.size() > 10) valid = (text[10] == ' ' || text[10] == 'T') && ParseTime(text, 11, parts);
    }
    if (!valid) return std::nullopt;
    try {
        // "2023-02-30" has the right shape and passes the tests above, so it is refused only here.
        return json::EncodeDateTime(parts);
    } catch (const json::DateTimeError&) {
        return std::nullopt;
    }
}

std::string StoredDateTimeText(json::TDateTime value, int kind) {
    const json::DateTimeParts p = json::DecodeDateTime(value);
    // The longest form takes 23 characters with a four-digit year.
    char text[32];
    if (kind == ftDate) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
    } else if (kind == ftTime) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", p.hour, p.minute, p.second, p.millisecond);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second, p.millisecond);
    }
    return text;
}

}  // namespace corvane::services::database
