// Text that reads as a date-time is written back as text that reads as the
// same value; any number decodes to parts that encode to a value of the same
// parts (values between -1 and 0 share their parts with the positive ones), or
// is refused with the date-time error.
#include "fuzz/FuzzSupport.h"
#include "json/DateTimeText.h"

#include <cstring>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Bytes(data, size);
    try {
        const json::TDateTime value = json::TextToDateTime(text);
        FUZZ_CHECK(json::TextToDateTime(json::DateTimeToText(value)) == value);
    } catch (const json::DateTimeError&) {
    }
    if (size >= sizeof(double)) {
        double number;
        std::memcpy(&number, data, sizeof number);
        try {
            const json::DateTimeParts parts = json::DecodeDateTime(number);
            const json::DateTimeParts again = json::DecodeDateTime(json::EncodeDateTime(parts));
            FUZZ_CHECK(again.year == parts.year && again.month == parts.month && again.day == parts.day &&
                       again.hour == parts.hour && again.minute == parts.minute && again.second == parts.second &&
                       again.millisecond == parts.millisecond);
            json::DateTimeToText(number);
        } catch (const json::DateTimeError&) {
        }
    }
    return 0;
}
