/*
 * Checks which texts Parse accepts as JSON and what values it builds from them. A refused text
 * gives an empty result, so the tests look at the result before they look inside it. Numbers stay
 * as written, strings are decoded to UTF-8, and objects keep their members in order.
 */
#include "json/Parser.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::json {
namespace {

using namespace std::string_literals;

TEST(Parser, NumbersKeepTheTextTheyWereWrittenWith) {
    // Passing through a double would alter several of these: 9007199254740993 is 2^53 + 1 and
    // would become ...992, and "12.50" would lose its zero.
    for (const char* text : {"12.50", "1e3", "1E+3", "-0", "0.000001", "2.5e-3", "-2147483649",
                             "123456789012345678901234567890", "9007199254740993"}) {
        SCOPED_TRACE(text);
        const auto value = Parse(text);
        ASSERT_TRUE(value);
        EXPECT_TRUE(value->isNumber());
        EXPECT_EQ(value->text(), text);
    }
}

TEST(Parser, ObjectsKeepMemberOrderAndDuplicates) {
    const auto value = Parse(R"({"b":1,"a":[true,false,null],"b":"second"})");
    ASSERT_TRUE(value);
    const Value::Object& members = value->members();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].name, "b");
    EXPECT_EQ(members[1].name, "a");
    EXPECT_EQ(members[2].name, "b");
    // Both members named "b" are kept, and find returns the first.
    EXPECT_EQ(value->find("b")->text(), "1");

    Value expectedArray = Value::MakeArray();
    expectedArray.push(Value::Boolean(true));
    expectedArray.push(Value::Boolean(false));
    expectedArray.push(Value());
    EXPECT_EQ(*value->find("a"), expectedArray);
}

TEST(Parser, StringEscapesBecomeUtf8) {
    struct Case {
        const char* json;
        std::string expected;
    };
    const Case cases[] = {
        {R"("caf\u00e9")", "caf\xC3\xA9"},
        {R"("\u65e5\u672c")", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("a\u0000b")", "a\0b"s},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {"\"\xC3\xA9\xF0\x9F\x98\x80\"", "\xC3\xA9\xF0\x9F\x98\x80"},
        // A lone low surrogate, as JSON.stringify writes one, is not UTF-8.
        {R"("x\ude00y")", "x\xEF\xBF\xBDy"},
        {R"("\ud41d\ude00\ude00")", "\xED\x90\x9D\xEF\xBF\xBD\xEF\xBF\xBD"},
        {R"("\ud7ff")", "\xED\x9F\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto value = Parse(c.json);
        ASSERT_TRUE(value);
        ASSERT_TRUE(value->isString());
        EXPECT_EQ(value->text(), c.expected);
    }
}

TEST(Parser, AcceptsAnyValueAtTheRootWithSurroundingWhiteSpace) {
    EXPECT_EQ(Parse(" \t\r\n{} \n"), Value::MakeObject());
    EXPECT_EQ(Parse("null"), Value());
    EXPECT_EQ(Parse("true"), Value::Boolean(true));
    EXPECT_EQ(Parse("\"x\""), Value::String("x"));
    EXPECT_EQ(Parse("5"), Value::Number("5"));
}

TEST(Parser, RefusesTextThatIsNotJson) {
    // A high surrogate without its partner is refused, unlike the lone low one above, which is
    // replaced. The s suffix keeps the zero bytes in the last texts; without it "1\0" would be the
    // valid text "1".
    const std::string cases[] = {
        "", " ", "{", "[1,]", R"({"a":1,})", "01", "1.", ".5", "+1", "1e", "-", "NaN", "Infinity", "'a'",
        "{a:1}", "1 2", "[1]]", "tru", R"("\x")", R"("\ud800")", R"("\ud800\u0041")",
        "\"a\x01\"",           // raw control character
        "\"\xC3\"",            // truncated sequence
        "\"\xC0\x80\"",        // overlong form
        "\"\xED\xA0\x80\"",    // encoded surrogate
        "\"\xFF\"",            // never valid in UTF-8
        "\"\xF4\x90\x80\x80\"",  // beyond U+10FFFF
        "1\0"s, "[1\0]"s, "{}\0{"s,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_FALSE(Parse(text));
    }
}

TEST(Parser, ModerateNestingParses) {
    const int depth = 500;
    const auto value = Parse(std::string(depth, '[') + std::string(depth, ']'));
    ASSERT_TRUE(value);
    // The outermost array is level 1, so 499 steps lead to the innermost of 500, the empty one.
    const Value* inner = &*value;
    for (int level = 1; level < depth; ++level)
        inner = &inner->items().front();
    EXPECT_TRUE(inner->items().empty());
}

TEST(Parser, DeepNestingFailsWithoutCrashing) {
    // Nesting this deep must end in an ordinary refusal, not exhaust the stack. The shapes are
    // closed arrays, arrays never closed, and objects; the first and last are well formed, so
    // depth alone is the reason to refuse them.
    const int depth = 1'000'000;
    EXPECT_FALSE(Parse(std::string(depth, '[') + std::string(depth, ']')));
    EXPECT_FALSE(Parse(std::string(depth, '[')));
    std::string objects;
    for (int level = 0; level < depth; ++level)
        objects += R"({"a":)";
    EXPECT_FALSE(Parse(objects + "1" + std::string(depth, '}')));
}

}  // namespace
}  // namespace corvane::json
