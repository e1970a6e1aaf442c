#include "json/Parser.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <string>
#include <vector>

namespace corvane::json {

namespace {

// Destroying, copying, comparing and writing a Value recurse once per level,
// so nesting beyond this fails the parse instead of exhausting the stack later.
constexpr std::size_t kMaxDepth = 512;

// The reader turns an escaped lone low surrogate (JSON.stringify writes one as
// \udc00) into the three bytes of a surrogate, which are not UTF-8. Each
// becomes U+FFFD, as the page's own TextEncoder would make it.
std::string WellFormed(const char* text, rapidjson::SizeType length) {
    std::string out(text, length);
    for (std::size_t at = out.find('\xED'); at != std::string::npos; at = out.find('\xED', at + 1)) {
        if (at + 2 < out.size() && static_cast<unsigned char>(out[at + 1]) >= 0xA0)
            out.replace(at, 3, "\xEF\xBF\xBD");
    }
    return out;
}

// Receives the reader's events and builds the Value tree without recursion.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    bool Null() { return Emit(Value()); }
    bool Bool(bool value) { return Emit(Value::Boolean(value)); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return Emit(Value::Number(std::string(text, length)));
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return Emit(Value::String(WellFormed(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        FPendingKey = WellFormed(text, length);
        return true;
    }
    bool StartObject() { return Open(Value::MakeObject()); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(Value::MakeArray()); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    Value TakeRoot() { return std::move(FRoot); }

private:
    struct Frame {
        Value container;
        std::string nameInParent;
    };

    bool Emit(Value value) {
        if (FOpen.empty()) {
            FRoot = std::move(value);
            return true;
        }
        Value& parent = FOpen.back().container;
        if (parent.isObject())
            parent.add(std::move(FPendingKey), std::move(value));
        else
            parent.push(std::move(value));
        return true;
    }

    bool Open(Value container) {
        if (FOpen.size() == kMaxDepth)
            return false;
        FOpen.push_back(Frame{std::move(container), std::move(FPendingKey)});
        return true;
    }

    bool Close() {
        Frame frame = std::move(FOpen.back());
        FOpen.pop_back();
        FPendingKey = std::move(frame.nameInParent);
        return Emit(std::move(frame.container));
    }

    std::vector<Frame> FOpen;
    std::string FPendingKey;
    Value FRoot;
};

}  // namespace

std::optional<Value> Parse(std::string_view text) {
    // The reader takes a NUL byte for the end of input; valid JSON never holds
    // a raw one, so text with one is refused before it could be cut short.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;

    // Iterative: the reader itself keeps its nesting on the heap.
    constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseIterativeFlag;
    rapidjson::MemoryStream stream(text.data(), text.size());
    Builder builder;
    rapidjson::Reader reader;
    if (reader.Parse<kFlags>(stream, builder).IsError())
        return std::nullopt;
    return builder.TakeRoot();
}

}  // namespace corvane::json
