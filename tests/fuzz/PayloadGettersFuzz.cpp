// The first line is a key path, the rest a message payload: every getter
// either finds and converts the key or leaves its destination alone.
#include "fuzz/FuzzSupport.h"
#include "json/Parser.h"
#include "json/PayloadGetters.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [key, text] = fuzz::SplitFirstLine(fuzz::Bytes(data, size));
    const std::optional<json::Value> parsed = json::Parse(text);
    const json::Value* root = parsed ? &*parsed : nullptr;

    std::string textValue;
    bool boolean = false;
    std::uint8_t byte = 0;
    std::int32_t integer = 0;
    std::int64_t large = 0;
    float single = 0;
    double number = 0;
    const json::Value* found = nullptr;
    std::vector<std::uint8_t> bytes;
    json::GetText(root, key, textValue);
    json::GetBoolean(root, key, boolean);
    json::GetByte(root, key, byte);
    json::GetInteger(root, key, integer);
    json::GetLargeInteger(root, key, large);
    json::GetSingle(root, key, single);
    json::GetDouble(root, key, number);
    json::GetBytes(root, key, bytes);
    for (auto getter : {json::GetObject, json::GetArray, json::GetAnyValue, json::GetStringValue}) {
        found = nullptr;
        if (getter(root, key, found)) FUZZ_CHECK(found == json::LookupPath(root, key));
        else FUZZ_CHECK(found == nullptr);
    }
    return 0;
}
