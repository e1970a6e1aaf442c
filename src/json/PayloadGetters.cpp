/*
 * Finds a value in a parsed message by path and converts it to the type the caller wants. A getter
 * passes its key to LookupPath, which walks the tree by names and indexes, and the value found
 * goes to a converter or, for the getters that return a pointer, to a test of its kind. Conversion
 * is lenient about the JSON kind, so the number 7 and the string "7" both read as an integer, but
 * numeric text must match in full. A missing key and a failed conversion both come back as false.
 */
#include "json/PayloadGetters.h"

#include "base/AsciiCase.h"

#include <cctype>
#include <charconv>
#include <system_error>
#include <utility>

namespace corvane::json {

using json::Kind;
using json::Value;

namespace {

// Guards calls of Value::text(), which throws for the other kinds.
bool IsTextual(const Value& value) {
    return value.isString() || value.isNumber();
}

// from_chars is content with a prefix: for "4.2" an integer read stops at the dot with no error,
// and only the end pointer shows it.
bool FullMatch(std::from_chars_result result, const char* end) {
    return result.ec == std::errc{} && result.ptr == end;
}

// A leading "+" is allowed once; std::from_chars only knows "-".
bool DropPlus(std::string_view& text) {
    if (!text.starts_with('+'))
        return true;
    text.remove_prefix(1);
    // Without this test "+-5" would be read as -5.
    return !text.starts_with('-');
}

// Decimal digits with an optional sign: "4.2", "1e3", " 7" and "0x10" are not integers.
bool ParseInteger(std::string_view text, std::int64_t& out) {
    if (!DropPlus(text))
        return false;
    const char* end = text.data() + text.size();
    // `out` may be changed even on failure ("4.2" leaves 4 in it), so ToInteger passes a local.
    return FullMatch(std::from_chars(text.data(), end, out), end);
}

// "." is the decimal separator whatever the locale; words such as inf and nan
// are not numbers.
template <typename T>
bool ParseDecimal(std::string_view text, T& out) {
    if (!DropPlus(text))
        return false;
    // from_chars itself accepts inf and nan, so the first character after the sign must be a digit
    // or a dot.
    const std::string_view body = text.starts_with('-') ? text.substr(1) : text;
    if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.'))
        return false;
    // std::from_chars writes its result even when text follows the number.
    T number{};
    const char* end = text.data() + text.size();
    // This also fails for a number too large for T, such as 1e39 for a float.
    if (!FullMatch(std::from_chars(text.data(), end, number, std::chars_format::general), end))
        return false;
    out = number;
    return true;
}

// Each converter writes `out` only when it succeeds.

bool ToText(const Value& value, std::string& out) {
    switch (value.kind()) {
    case Kind::String:
    case Kind::Number:
        out = value.text();
        return true;
    case Kind::Boolean:
        out = value.asBoolean() ? "true" : "false";
        return true;
    // A null reads as empty text and counts as success, so only the result tells it from a missing
    // key.
    case Kind::Null:
        out.clear();
        return true;
    default:
        return false;
    }
}

bool ToBoolean(const Value& value, bool& out) {
    if (value.isBoolean()) {
        out = value.asBoolean();
        return true;
    }
    if (!IsTextual(value))
        return false;
    const std::string& text = value.text();
    if (double number = 0; ParseDecimal(text, number)) {
        out = number != 0;
        return true;
    }
    for (bool word : {true, false}) {
        if (base::SameText(text, word ? "true" : "false")) {
            out = word;
            return true;
        }
    }
    return false;
}

template <typename T>
bool ToInteger(const Value& value, T& out) {
    if (value.isBoolean()) {
        out = value.asBoolean() ? 1 : 0;
        return true;
    }
    std::int64_t number = 0;
    // The range test follows a 64-bit read, so 300 for a byte is refused instead of wrapping to
    // 44.
    if (!IsTextual(value) || !ParseInteger(value.text(), number) || !std::in_range<T>(number))
        return false;
    out = static_cast<T>(number);
    return true;
}

template <typename T>
bool ToDecimal(const Value& value, T& out) {
    if (value.isBoolean()) {
        out = value.asBoolean() ? 1 : 0;
        return true;
    }
    return IsTextual(value) && ParseDecimal(value.text(), out);
}

bool ToBytes(const Value& value, std::vector<std::uint8_t>& out) {
    if (!value.isArray())
        return false;
    // Built aside so that one bad element leaves `out` untouched: [1, 256] fails as a whole.
    // Elements follow ToInteger's rules, so true counts as 1 and "7" as 7.
    std::vector<std::uint8_t> bytes(value.items().size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!ToInteger(value.items()[i], bytes[i]))
            return false;
    }
    out = std::move(bytes);
    return true;
}

template <typename T, typename Convert>
bool Get(const Value* root, std::string_view key, T& out, Convert convert) {
    const Value* value = LookupPath(root, key);
    return value && convert(*value, out);
}

bool GetReference(const Value* root, std::string_view key, const Value*& out, bool (*accepts)(const Value&)) {
    const Value* value = LookupPath(root, key);
    if (!value || !accepts(*value))
        return false;
    out = value;
    return true;
}

// "[2]" and "[0][1]" after a name: each index steps into an array with that
// many elements. Returns nullptr for a malformed suffix or a failed step.
const Value* StepIndexes(const Value* current, std::string_view suffix) {
    while (current && !suffix.empty()) {
        const std::size_t close = suffix.find(']');
        if (!suffix.starts_with('[') || close == std::string_view::npos)
            return nullptr;
        // `close` is at least 1 here, because the suffix starts with the opening bracket, so close
        // - 1 can't wrap.
        const std::string_view digits = suffix.substr(1, close - 1);
        std::size_t index = 0;
        const char* end = digits.data() + digits.size();
        // "[]" and "[-1]" fail the match, as from_chars needs a digit and takes no sign for an
        // unsigned type. The kind is tested before items(), which throws for anything but an
        // array.
        if (!FullMatch(std::from_chars(digits.data(), end, index), end) || !current->isArray() ||
            index >= current->items().size())
            return nullptr;
        current = &current->items()[index];
        suffix.remove_prefix(close + 1);
    }
    return current;
}

}  // namespace

const Value* LookupPath(const Value* root, std::string_view key) {
    if (!root || key.empty())
        return root;
    const Value* current = root;
    while (current) {
        // "a.x[2]" is taken as "a", then "x" with the suffix "[2]". A dot or an opening bracket
        // ends a name, so members whose names contain one can't be reached.
        const std::size_t dot = key.find('.');
        const std::string_view segment = key.substr(0, dot);
        const std::size_t bracket = segment.find('[');
        const std::string_view name = segment.substr(0, bracket);
        const std::string_view suffix = bracket == std::string_view::npos ? std::string_view() : segment.substr(bracket);
        // An empty name only makes sense in front of an index ("[0]", "a.[1]").
        if (name.empty() && suffix.empty())
            return nullptr;
        if (!name.empty())
            current = current->find(name);
        current = StepIndexes(current, suffix);
        if (dot == std::string_view::npos)
            return current;
        // A trailing dot leaves an empty key, which the next round refuses as an empty name.
        key.remove_prefix(dot + 1);
    }
    return nullptr;
}

bool GetText(const Value* root, std::string_view key, std::string& out) {
    out.clear();
    return Get(root, key, out, ToText);
}

bool GetBoolean(const Value* root, std::string_view key, bool& out) {
    return Get(root, key, out, ToBoolean);
}

bool GetByte(const Value* root, std::string_view key, std::uint8_t& out) {
    return Get(root, key, out, ToInteger<std::uint8_t>);
}

bool GetInteger(const Value* root, std::string_view key, std::int32_t& out) {
    return Get(root, key, out, ToInteger<std::int32_t>);
}

bool GetLargeInteger(const Value* root, std::string_view key, std::int64_t& out) {
    return Get(root, key, out, ToInteger<std::int64_t>);
}

bool GetSingle(const Value* root, std::string_view key, float& out) {
    return Get(root, key, out, ToDecimal<float>);
}

bool GetDouble(const Value* root, std::string_view key, double& out) {
    return Get(root, key, out, ToDecimal<double>);
}

bool GetObject(const Value* root, std::string_view key, const Value*& out) {
    return GetReference(root, key, out, [](const Value& value) { return value.isObject(); });
}

bool GetArray(const Value* root, std::string_view key, const Value*& out) {
    return GetReference(root, key, out, [](const Value& value) { return value.isArray(); });
}

bool GetAnyValue(const Value* root, std::string_view key, const Value*& out) {
    return GetReference(root, key, out, [](const Value&) { return true; });
}

// Numbers pass as well; text() works on both kinds.
bool GetStringValue(const Value* root, std::string_view key, const Value*& out) {
    return GetReference(root, key, out, IsTextual);
}

bool GetBytes(const Value* root, std::string_view key, std::vector<std::uint8_t>& out) {
    out.clear();
    return Get(root, key, out, ToBytes);
}

}  // namespace corvane::json
