/*
 * Checks text conversion between UTF-8 and UTF-16 units in both directions, including input that
 * is not well formed UTF-16.
 */
#include "base/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::test {
namespace {

struct TTextCase {
    const char* Name;
    std::string Utf8;
    std::u16string Utf16;
};
// GoogleTest finds this by argument lookup and prints the case name instead of raw bytes.
void PrintTo(const TTextCase& c, std::ostream* os) { *os << c.Name; }

class LibraryTextTest : public testing::TestWithParam<TTextCase> {};

TEST_P(LibraryTextTest, ConvertsBothWays) {
    EXPECT_EQ(base::Utf8ToUtf16Units(GetParam().Utf8), GetParam().Utf16);
    EXPECT_EQ(base::Utf16UnitsToUtf8(GetParam().Utf16), GetParam().Utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LibraryTextTest,
    testing::Values(TTextCase{"Empty", "", u""}, TTextCase{"Ascii", "{\"a\":[1,2]}", u"{\"a\":[1,2]}"},
                    TTextCase{"TwoBytes", "caf\xC3\xA9", u"caf\u00e9"},
                    TTextCase{"ThreeBytes", "\xE8\xA1\xA8\xEF\xBF\xBF", u"\u8868\uffff"},
                    TTextCase{"SurrogatePairs", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", u"\U0001F600\U0010FFFF"}),
    [](const auto& info) { return info.param.Name; });

TEST(LibraryTextFromPlugins, UnpairedSurrogatesBecomeReplacementCharacters) {
    // Three of the five units are unpaired, and each becomes EF BF BD. The expected literal is
    // split because "\xBD" would otherwise absorb the "b".
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0xD83D};
    EXPECT_EQ(base::Utf16UnitsToUtf8({lone, 5}), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace corvane::test
