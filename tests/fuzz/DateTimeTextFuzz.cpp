// Text that reads as a date-time is written back as text that reads as the
// same value; any finite number decodes to parts that encode again, or is
// refused with the date-time error.
#include "fuzz/FuzzSupport.h"
#include "json/DateTimeText.h"

#include <cmath>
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
            const json::TDateTime encoded = json::EncodeDateTime(parts);
            FUZZ_CHECK(std::fabs(encoded - number) < 1e-3);
            json::DateTimeToText(number);
        } catch (const json::DateTimeError&) {
        }
    }
    return 0;
}
