/*
 * Drives the desktop messages of a page against a fake platform: notifications, pointer position
 * and clipboard. Each test posts a numbered message, then looks at what the fake desktop received
 * or at what went back to the page. Queries leave their answer in two places, the bridge object's
 * slot and a message with the same number, and both must hold the same JSON. Messages that only
 * carry something to the desktop are not answered.
 */
#include "support/PageFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

class DesktopTest : public PageFixture {
protected:
    // Reads the bridge object's current answer, the copy of a query's result that exists beside
    // the message sent to the page.
    std::string Slot() const { return connector->BridgeObject().GetObjectMessage(); }
};

// ---- 256 notifications

TEST_F(DesktopTest, NotificationsCarryWhatThePageGaveAndNothingIsAnswered) {
    Post(256, R"({"Name":"build","Title":"Done","AlertBody":"All 12 tests passed"})");
    Post(256, R"({"Title":"Only a title"})");
    // Even an empty object shows a notification: missing keys become empty texts and do not
    // suppress it.
    Post(256, R"({})");
    const auto& shown = platform.Desktop().Notifications;
    // ASSERT stops the test here, since the index accesses below need three entries.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].Name, "build");
    EXPECT_EQ(shown[0].Title, "Done");
    EXPECT_EQ(shown[0].Body, "All 12 tests passed");
    EXPECT_EQ(shown[1].Name, "");
    EXPECT_EQ(shown[1].Title, "Only a title");
    EXPECT_EQ(shown[1].Body, "");
    EXPECT_EQ(shown[2].Title, "");
    EXPECT_TRUE(Sent().empty());
}

// ---- 263 the pointer

struct TCursorCase {
    const char* Name;
    std::optional<platform::TPointerPosition> Pointer;
    const char* Answer;
};
// GoogleTest finds this overload through the type's namespace and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const TCursorCase& c, std::ostream* os) { *os << c.Name; }

class CursorTest : public DesktopTest, public testing::WithParamInterface<TCursorCase> {};

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding away from zero
// would give 3 and 4. -0.5 must come out as 0, not as "-0". Without a pointer the answer is still
// sent, with both coordinates 0.
TEST_P(CursorTest, AnswersThePointerRoundedHalfToEvenInTheSlotAndAsMessage) {
    platform.Desktop().Pointer = GetParam().Pointer;
    Post(263, "{}");
    EXPECT_EQ(Slot(), GetParam().Answer);
    EXPECT_EQ(Sent(), std::vector<std::string>{Message(263, GetParam().Answer)});
}

INSTANTIATE_TEST_SUITE_P(
    Positions, CursorTest,
    testing::Values(TCursorCase{"NearTopLeft", platform::TPointerPosition{0.4, 0.6}, R"({"X":0,"Y":1})"},
                    TCursorCase{"HalvesToEven", platform::TPointerPosition{2.5, 3.5}, R"({"X":2,"Y":4})"},
                    TCursorCase{"NegativeHalves", platform::TPointerPosition{-0.5, -1.5}, R"({"X":0,"Y":-2})"},
                    TCursorCase{"Whole", platform::TPointerPosition{1919, 1079}, R"({"X":1919,"Y":1079})"},
                    TCursorCase{"NoPointer", std::nullopt, R"({"X":0,"Y":0})"}),
    [](const auto& info) { return info.param.Name; });

// ---- 265-267 the clipboard

TEST_F(DesktopTest, ClipboardTextGoesInAndComesBack) {
    // The escaped surrogate pair must be joined into one character, which gives the four UTF-8
    // bytes F0 9F 98 80 expected below.
    Post(265, R"({"Text":"caf\u00e9 \ud83d\ude00\nline 2"})");
    EXPECT_EQ(platform.Desktop().Clipboard, "caf\xC3\xA9 \xF0\x9F\x98\x80\nline 2");
    // A message without "Text" must leave the clipboard alone rather than empty it.
    Post(265, R"({"Data":"ignored"})");
    EXPECT_EQ(platform.Desktop().Clipboard, "caf\xC3\xA9 \xF0\x9F\x98\x80\nline 2");
    EXPECT_TRUE(Sent().empty());

    Post(266, "{}");
    const std::string answer = R"({"Text":"caf\u00e9 \ud83d\ude00\u000aline 2"})";
    EXPECT_EQ(Slot(), answer);
    EXPECT_EQ(Sent(), std::vector<std::string>{Message(266, answer)});
}

TEST_F(DesktopTest, EmptyClipboardAnswersEmptyText) {
    Post(266, "{}");
    EXPECT_EQ(Sent(), std::vector<std::string>{Message(266, R"({"Text":""})")});
}

struct TFormatCase {
    int Format;
    bool HasText;
    bool HasImage;
    bool Expected;
};
// Prints the code and the formats present, for example "1 text", so a failed case can be read
// without looking up its index.
void PrintTo(const TFormatCase& c, std::ostream* os) {
    *os << c.Format << (c.HasText ? " text" : "") << (c.HasImage ? " image" : "");
}

class ClipboardFormatTest : public DesktopTest, public testing::WithParamInterface<TFormatCase> {};

// Codes 1, 3 and 5 ask for text, 2 and 4 for an image. The paired rows set only the wrong kind to
// show that the two are not mixed up. For 6, 0 and -1 the answer is false even with both present.
TEST_P(ClipboardFormatTest, TestsTextOrImageByCode) {
    platform.Desktop().HasText = GetParam().HasText;
    platform.Desktop().HasImage = GetParam().HasImage;
    Post(267, R"({"Format":)" + std::to_string(GetParam().Format) + "}");
    const std::string answer = GetParam().Expected ? R"({"HasFormat":true})" : R"({"HasFormat":false})";
    EXPECT_EQ(Slot(), answer);
    EXPECT_EQ(Sent(), std::vector<std::string>{Message(267, answer)});
}

INSTANTIATE_TEST_SUITE_P(Codes, ClipboardFormatTest,
                         testing::Values(TFormatCase{1, true, false, true}, TFormatCase{1, false, true, false},
                                         TFormatCase{2, false, true, true}, TFormatCase{2, true, false, false},
                                         TFormatCase{3, true, false, true}, TFormatCase{3, false, true, false},
                                         TFormatCase{4, false, true, true}, TFormatCase{4, true, false, false},
                                         TFormatCase{5, true, false, true}, TFormatCase{5, false, true, false},
                                         TFormatCase{6, true, true, false}, TFormatCase{0, true, true, false},
                                         TFormatCase{-1, true, true, false}));

TEST_F(DesktopTest, ClipboardFormatWithoutFormatIsNotAnswered) {
    // Without a code there is no question to answer, which differs from an unknown code: that one
    // is answered with false.
    Post(267, "{}");
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace corvane::test
