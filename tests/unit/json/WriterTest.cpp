/*
 * Checks the JSON writer against literal texts, against the parser and against the plain base64
 * functions. WriteAscii is pinned down first, with exact expected output; the later tests then use
 * it as the reference for the base64 form and for arrays written row by row. Many results are also
 * parsed or decoded again, so a writer and reader that disagree show up here.
 */
#include "json/Base64.h"
#include "json/Parser.h"
#include "json/Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace corvane::json {
namespace {

using namespace std::string_literals;

bool IsAscii(const std::string& text) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the comparison without
    // the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TEST(Writer, WritesCompactlyInMemberOrderWithNumbersAsWritten) {
    const auto value = Parse(R"( { "b" : [ 1 , 2.50 , 1e3 , true , false , null ] ,
                                   "a" : { "c" : "d" } , "b" : {} , "e" : [] } )");
    ASSERT_TRUE(value);
    // Numbers keep their spelling, so 2.50 retains its zero and 1e3 is not expanded; only the
    // blanks between tokens disappear.
    EXPECT_EQ(WriteAscii(*value), R"({"b":[1,2.50,1e3,true,false,null],"a":{"c":"d"},"b":{},"e":[]})");
}

TEST(Writer, EscapesEverythingOutsidePrintableAscii) {
    struct Case {
        std::string text;
        const char* expected;
    };
    // Characters above U+FFFF become a surrogate pair. F0 9F 98 80 is U+1F600; less 0x10000 that
    // leaves 0xF600, whose upper ten bits 0x3D give d83d and lower ten bits 0x200 give de00. The s
    // suffix keeps the text after an embedded NUL, where a plain literal would end. In the last
    // case the slash and byte 0x7F stay as they are.
    const Case cases[] = {
        {"caf\xC3\xA9", R"("caf\u00e9")"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", R"("\u65e5\u672c")"},
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        {"\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},
        {"\xC2\x80\xEF\xBF\xBF", R"("\u0080\uffff")"},
        {"\n\t\r\x1F"s, R"("\u000a\u0009\u000d\u001f")"},
        {"a\0b"s, R"("a\u0000b")"},
        {"\"\\/ ~\x7F", "\"\\\"\\\\/ ~\x7F\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string written = WriteAscii(Value::String(c.text));
        EXPECT_EQ(written, c.expected);
        EXPECT_TRUE(IsAscii(written));
        EXPECT_EQ(Parse(written), Value::String(c.text));
    }
}

TEST(Writer, WritesInvalidUtf8AsReplacementCharacters) {
    struct Case {
        std::string text;
        const char* expected;
    };
    // A sequence that starts well but breaks off yields one replacement: E2 82 before x gives a
    // single fffd. Where the second byte can never follow the first, as in C0 80, ED A0 or F4 90,
    // each byte is replaced on its own, hence two, three and four. Decoding resumes at the next
    // good byte, so the C3 A9 after a stray 80 is still read as U+00E9.
    const Case cases[] = {
        {"\xFF", R"("\ufffd")"},
        {"a\xC3", R"("a\ufffd")"},                          // truncated at the end
        {"\xE2\x82x", R"("\ufffdx")"},                      // truncated before ASCII
        {"\xC0\x80", R"("\ufffd\ufffd")"},                  // overlong
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},        // encoded surrogate
        {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // beyond U+10FFFF
        {"\x80\xC3\xA9", R"("\ufffd\u00e9")"},              // stray continuation byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(WriteAscii(Value::String(c.text)), c.expected);
    }
}

TEST(Writer, EscapesMemberNames) {
    Value object = Value::MakeObject();
    object.add("n\xC3\xA4me\"", Value::Number(std::int64_t{7}));
    EXPECT_EQ(WriteAscii(object), R"({"n\u00e4me\"":7})");
}

TEST(Writer, ScriptInjectionStaysInsideTheString) {
    const std::string attack = R"(');alert("x");//)";
    Value object = Value::MakeObject();
    // E2 80 A8 is U+2028, a line separator, which has to come out as an escape like other
    // non-ASCII text.
    object.add(attack, Value::String(attack + "</script>\xE2\x80\xA8"));
    const std::string written = WriteAscii(object);

    EXPECT_EQ(written, R"({"');alert(\"x\");//":"');alert(\"x\");//</script>\u2028"})");
    // Read back, the attack is plain data again.
    EXPECT_EQ(Parse(written), object);
}

TEST(Writer, Base64FormIsTheBase64OfTheTextBetweenPrefixAndSuffix) {
    Value large = Value::MakeObject();
    std::string text(200'000, 'x');
    // 997 is odd, so the positions alternate between even and odd, and between a quote and a
    // newline. These grow to two and six bytes when escaped, which keeps shifting the output
    // against base64's groups of three.
    for (std::size_t at = 0; at < text.size(); at += 997) text[at] = at % 2 ? '\n' : '"';
    large.add("Bytes", Value::String(text + "caf\xC3\xA9 \xF0\x9F\x98\x80 \xFF"));
    // The first three values are written as 2, 3 and 10 bytes. Their remainders modulo 3 are 2, 0
    // and 1, which covers each way a base64 text can end.
    const Value values[] = {Value::MakeObject(), Value::String("a"), Value::String("ab\xC3\xA9"),
                            *Parse(R"({"a":[1,true,null]})"), large};
    for (const Value& value : values) {
        EXPECT_EQ(WriteAsciiBase64(value, "f('", "');"), "f('" + EncodeBase64Line(WriteAscii(value)) + "');");
        // With empty prefix and suffix the result is pure base64 and can be decoded directly.
        EXPECT_EQ(DecodeBase64(WriteAsciiBase64(value, "", "")), WriteAscii(value));
    }
}

TEST(Writer, ArrayWrittenItemByItemReadsAsTheArrayOfItsValues) {
    // None, one, and enough rows to fill several pieces of the writer.
    for (const std::size_t count : {0, 1, 40'000}) {
        Value array = Value::MakeArray();
        TAsciiArrayWriter writer;
        for (std::size_t i = 0; i < count; ++i) {
            Value row = Value::MakeObject();
            row.add("id", Value::Number(static_cast<std::int64_t>(i)));
            // The name grows by 0 to 49 letters in turn, so rows differ in length and do not meet
            // the writer's piece boundaries at one fixed offset.
            row.add("name", Value::String("caf\xC3\xA9 \"" + std::string(i % 50, 'x')));
            // The writer must get the row first, because the move on the next line gives its
            // contents away.
            writer.Push(row);
            array.push(std::move(row));
        }
        Value answer = Value::MakeObject();
        // Finish is called on an rvalue and uses the writer up. Its result goes in as an ordinary
        // member, so both output forms below have to handle it in the middle of an object.
        answer.add("Rows", std::move(writer).Finish());
        answer.add("RowsAffected", Value::Number("0"));
        Value expected = Value::MakeObject();
        expected.add("Rows", std::move(array));
        expected.add("RowsAffected", Value::Number("0"));
        EXPECT_EQ(WriteAscii(answer), WriteAscii(expected)) << count;
        EXPECT_EQ(WriteAsciiBase64(answer, "f('", "');"), WriteAsciiBase64(expected, "f('", "');")) << count;
    }
}

}  // namespace
}  // namespace corvane::json
