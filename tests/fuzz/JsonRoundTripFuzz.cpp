// Any text the parser accepts is written as ASCII that parses back to the same
// value and is written again unchanged.
#include "fuzz/FuzzSupport.h"
#include "json/Parser.h"
#include "json/Writer.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<json::Value> value = json::Parse(fuzz::Bytes(data, size));
    if (!value) return 0;
    const std::string text = json::WriteAscii(*value);
    for (const char c : text) FUZZ_CHECK(c >= 0x20 && c <= 0x7F);
    const std::optional<json::Value> again = json::Parse(text);
    FUZZ_CHECK(again && *again == *value);
    FUZZ_CHECK(json::WriteAscii(*again) == text);
    return 0;
}
