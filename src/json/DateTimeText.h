#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane::json {

// The host's date-time: days since 1899-12-30 00:00, the fraction being the
// time of day, local clock time with no zone.
using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class DateTimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throw DateTimeError for a field out of range (month 13, 31 April, hour 24).
TDateTime EncodeDateTime(const DateTimeParts& parts);
// Rounds to the nearest millisecond. Throws DateTimeError for a value outside
// the years 1 to 9999 (or not finite).
DateTimeParts DecodeDateTime(TDateTime value);

// "yyyy-mm-ddThh:nn:ss.zzzZ", the clock time written unchanged.
std::string DateTimeToText(TDateTime value);

// Reads the fixed positions of the form above; the separators and anything
// after the milliseconds are not examined. Throws DateTimeError naming the text.
TDateTime TextToDateTime(std::string_view text);

// The current local clock time.
TDateTime Now();

}  // namespace corvane::json
