/*
 * Checks the typed getters that look up a path in a parsed JSON value and convert what they find.
 * Each getter returns whether it succeeded and delivers the result through its last argument. Most
 * tests are tables run by Check against one shared payload, which holds the same kinds of value
 * both as JSON numbers and as quoted text. On a miss the scalar and reference getters leave the
 * destination alone, while the text and byte getters empty it. The last test repeats decimal
 * reading under a locale with a decimal comma.
 */
#include "json/PayloadGetters.h"

#include "json/Parser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::json {
namespace {

using json::Value;

// A payload with one member per edge case.
const Value& Payload() {
    // Parsed once and kept for the whole run, so addresses inside it stay the same; the reference
    // tests compare such addresses.
    static const Value payload = *json::Parse(R"({
        "text": "hello", "empty": "", "num": 12.50, "int": 42, "sint": "42", "frac": 4.2, "exp": 1e3,
        "x": "x", "nul": null, "t": true, "f": false,
        "obj": {"b": "inner", "arr": [10, 20, [30]]}, "arr": [1, "2", true], "emptyArr": [],
        "TRUE": "TRUE", "false": "false", "mixed": "fAlSe", "yes": "yes", "one": 1, "zero": 0, "zeroText": "0.0",
        "byteMax": "255", "big": 256, "neg": -1,
        "dec": "1.5", "expText": "-2.5e-3", "comma": "1,5", "inf": "inf", "nan": "nan", "huge": "1e400",
        "fltHuge": "1e39", "plus": "+7", "plusMinus": "+-7", "ws": " 7", "hex": "0x10",
        "imin": -2147483648, "iover": 2147483648,
        "i64": "9223372036854775807", "i64over": "9223372036854775808",
        "bytesBad": [1, 256], "bytesText": ["1", "2"], "bytesNull": [null],
        "dup": 1, "dup": 2, "dot.key": "literal"
    })");
    return payload;
}

// One lookup in the payload with its expected outcome.
template <typename T>
struct Case {
    const char* key;
    std::optional<T> expected;  // nothing: the getter reports not found
};

// Runs each case from a stale destination: a miss must leave `stale` in place.
template <typename T>
void Check(bool (*getter)(const Value*, std::string_view, T&), T stale, std::initializer_list<Case<T>> cases) {
    for (const Case<T>& c : cases) {
        SCOPED_TRACE(c.key);
        // Reset for every case, so a result left by the previous key cannot pass for this one.
        T out = stale;
        const bool found = getter(&Payload(), c.key, out);
        EXPECT_EQ(found, c.expected.has_value());
        // Covers both outcomes: the converted value on success, the untouched stale value on a
        // miss.
        EXPECT_EQ(out, c.expected.value_or(stale));
    }
}

TEST(PayloadGetters, Text) {
    // A miss empties the text instead of keeping the stale value.
    Check<std::string>(GetText, "", {{"text", "hello"}, {"empty", ""}, {"num", "12.50"}, {"exp", "1e3"},
                                     {"nul", ""}, {"t", "true"}, {"f", "false"}, {"dup", "1"},
                                     {"obj", std::nullopt}, {"arr", std::nullopt}, {"missing", std::nullopt},
                                     {"Text", std::nullopt}});
    // Check was given an empty stale text, so it cannot tell emptied from untouched. A filled
    // destination shows the difference.
    std::string out = "stale";
    EXPECT_FALSE(GetText(&Payload(), "obj", out));
    EXPECT_EQ(out, "");
}

TEST(PayloadGetters, KeyIsAPath) {
    // A dot steps into an object and brackets index an array from zero: obj.arr[2][0] takes [30]
    // and then 30. Index 3 is one past the end. Indexing an object or a text, an unclosed bracket,
    // text after a bracket and an empty name between dots are all misses.
    Check<std::string>(GetText, "", {
        {"obj.b", "inner"}, {"obj.arr[1]", "20"}, {"obj.arr[2][0]", "30"}, {"arr[0]", "1"},
        {"obj.arr[3]", std::nullopt}, {"obj.arr[-1]", std::nullopt}, {"obj.arr[x]", std::nullopt},
        {"obj.arr[0", std::nullopt}, {"obj.arr[0]x", std::nullopt}, {"obj[0]", std::nullopt},
        {"text[0]", std::nullopt}, {"obj.missing.b", std::nullopt}, {"obj.", std::nullopt},
        {"obj..b", std::nullopt}, {".obj", std::nullopt},
        {"dot.key", std::nullopt},  // a dot always separates names
    });

    // The number 1 by itself, to show that the searched value need not be an object or array.
    const Value* root = &Payload().find("arr")->items()[0];
    const Value array = *json::Parse(R"([["a","b"]])");
    std::string out;
    EXPECT_TRUE(GetText(&array, "[0][1]", out));
    EXPECT_EQ(out, "b");
    EXPECT_TRUE(GetText(root, "", out));  // an empty key reads the searched value itself
    EXPECT_EQ(out, "1");
    // A null pointer is a miss even for the empty key, which otherwise always finds the value
    // itself.
    EXPECT_FALSE(GetText(nullptr, "", out));  // the message was not JSON
    EXPECT_FALSE(GetText(nullptr, "text", out));
}

TEST(PayloadGetters, Boolean) {
    // The words true and false count in any letter case; other text must be a number, and a
    // nonzero one is true, so "1.5" gives true and "0.0" false. "yes" and the empty text are
    // misses.
    Check<bool>(GetBoolean, true, {{"TRUE", true}, {"false", false}, {"mixed", false}, {"one", true},
                                   {"zero", false}, {"zeroText", false}, {"dec", true}, {"t", true},
                                   {"f", false}, {"yes", std::nullopt}, {"empty", std::nullopt},
                                   {"nul", std::nullopt}, {"obj", std::nullopt}, {"missing", std::nullopt}});
    // The same misses with the opposite stale value, since a getter that wrote true would go
    // unnoticed above.
    Check<bool>(GetBoolean, false, {{"yes", std::nullopt}, {"nul", std::nullopt}});
}

TEST(PayloadGetters, Byte) {
    // 256 and -1 are refused instead of wrapping round to 0 and 255, and 4.2 is not cut to 4. JSON
    // true and false count as 1 and 0.
    Check<std::uint8_t>(GetByte, 9, {{"int", 42}, {"sint", 42}, {"byteMax", 255}, {"zero", 0}, {"t", 1},
                                     {"f", 0}, {"big", std::nullopt}, {"neg", std::nullopt},
                                     {"frac", std::nullopt}, {"exp", std::nullopt}, {"nul", std::nullopt}});
}

TEST(PayloadGetters, Integer) {
    // 1e3 is refused although it equals 1000: integers have to be written in plain digits. A
    // leading plus is allowed, but blanks, hexadecimal and a second sign are not. 2147483648 is
    // one past the largest 32-bit value.
    Check<std::int32_t>(GetInteger, -7, {{"sint", 42}, {"int", 42}, {"t", 1}, {"f", 0}, {"neg", -1},
                                         {"imin", INT32_MIN}, {"plus", 7}, {"frac", std::nullopt},
                                         {"exp", std::nullopt}, {"x", std::nullopt}, {"nul", std::nullopt},
                                         {"iover", std::nullopt}, {"plusMinus", std::nullopt},
                                         {"ws", std::nullopt}, {"hex", std::nullopt}, {"empty", std::nullopt},
                                         {"obj", std::nullopt}, {"arr", std::nullopt}});
}

TEST(PayloadGetters, LargeInteger) {
    // 2147483648, refused as a 32-bit integer, fits here, and i64over is one past the 64-bit
    // maximum.
    Check<std::int64_t>(GetLargeInteger, -7, {{"i64", INT64_MAX}, {"iover", 2147483648}, {"t", 1},
                                              {"i64over", std::nullopt}, {"frac", std::nullopt},
                                              {"exp", std::nullopt}, {"nul", std::nullopt}});
}

TEST(PayloadGetters, DoubleAndSingle) {
    // Here the exponent form is accepted. "1e400" is beyond the range of a double and is a miss,
    // not infinity.
    Check<double>(GetDouble, -7, {{"dec", 1.5}, {"num", 12.5}, {"exp", 1000}, {"expText", -0.0025},
                                  {"int", 42}, {"plus", 7}, {"t", 1}, {"f", 0}, {"comma", std::nullopt},
                                  {"inf", std::nullopt}, {"nan", std::nullopt}, {"huge", std::nullopt},
                                  {"x", std::nullopt}, {"empty", std::nullopt}, {"nul", std::nullopt},
                                  {"obj", std::nullopt}});
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the limit has to be
    // checked for the narrower type.
    Check<float>(GetSingle, -7, {{"dec", 1.5f}, {"frac", 4.2f}, {"t", 1}, {"fltHuge", std::nullopt},
                                 {"comma", std::nullopt}, {"nul", std::nullopt}});
}

// The reference getters point into the payload; a miss leaves the old pointer.
TEST(PayloadGetters, References) {
    using Getter = bool (*)(const Value*, std::string_view, const Value*&);
    struct RefCase {
        const char* name;
        Getter getter;
        const char* key;
        bool found;
    };
    // JSON null is a value to GetAnyValue, but neither an object nor a string to the other
    // getters. GetStringValue also accepts numbers, which carry their text, but not true or false.
    const RefCase cases[] = {
        {"object", GetObject, "obj", true},       {"object", GetObject, "arr", false},
        {"object", GetObject, "nul", false},      {"object", GetObject, "text", false},
        {"array", GetArray, "arr", true},         {"array", GetArray, "obj", false},
        {"array", GetArray, "emptyArr", true},    {"array", GetArray, "text", false},
        {"any", GetAnyValue, "nul", true},        {"any", GetAnyValue, "obj", true},
        {"any", GetAnyValue, "f", true},          {"any", GetAnyValue, "missing", false},
        {"string", GetStringValue, "text", true}, {"string", GetStringValue, "num", true},
        {"string", GetStringValue, "t", false},   {"string", GetStringValue, "nul", false},
        {"string", GetStringValue, "obj", false},
    };
    const Value stale;
    for (const RefCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.key);
        const Value* out = &stale;
        EXPECT_EQ(c.getter(&Payload(), c.key, out), c.found);
        // Compares addresses, not contents: the getter must hand out the payload's own member
        // instead of a copy. Comparing with find works because the keys here are plain names
        // without dots or brackets.
        EXPECT_EQ(out, c.found ? Payload().find(c.key) : &stale);
    }

    const Value* out = nullptr;
    EXPECT_TRUE(GetObject(&Payload(), "", out));
    EXPECT_EQ(out, &Payload());
}

TEST(PayloadGetters, Bytes) {
    using Bytes = std::vector<std::uint8_t>;
    // A miss empties the destination, also when some elements did convert.
    Check<Bytes>(GetBytes, Bytes{}, {{"arr", Bytes{1, 2, 1}}, {"bytesText", Bytes{1, 2}}, {"emptyArr", Bytes{}},
                                     {"bytesBad", std::nullopt}, {"bytesNull", std::nullopt},
                                     {"obj", std::nullopt}, {"text", std::nullopt}});
    // In [1, 256] the 1 converts before 256 fails, so neither that byte nor the old 9s may remain.
    Bytes out{9, 9};
    EXPECT_FALSE(GetBytes(&Payload(), "bytesBad", out));
    EXPECT_TRUE(out.empty());
}

// Sets a comma-decimal locale for the C library, whose number reading
// (strtod, sscanf) would follow it.
class CommaDecimalLocale : public testing::Test {
protected:
    // The name is copied because a later setlocale call may overwrite the text it points to.
    // Systems spell locale names differently, so several are tried and the first that can be set
    // is used.
    void SetUp() override {
        FOldLocale = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"}) {
            if (std::setlocale(LC_ALL, name))
                return;
        }
        GTEST_SKIP() << "no comma-decimal locale is installed";
    }
    // Also runs after a skip or a failure, so the process-wide locale does not leak into other
    // tests.
    void TearDown() override { std::setlocale(LC_ALL, FOldLocale.c_str()); }

    std::string FOldLocale;
};

TEST_F(CommaDecimalLocale, DecimalTextUsesAPointWhateverTheLocale) {
    // Confirms that the locale took effect; with a decimal point still active, the checks below
    // would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // A reader that followed this locale would stop "1.5" after the 1 and accept "1,5", the
    // reverse of what is expected.
    Check<double>(GetDouble, -7, {{"dec", 1.5}, {"expText", -0.0025}, {"comma", std::nullopt}});
    Check<float>(GetSingle, -7, {{"dec", 1.5f}, {"comma", std::nullopt}});
    Check<bool>(GetBoolean, false, {{"dec", true}, {"comma", std::nullopt}});
}

}  // namespace
}  // namespace corvane::json
