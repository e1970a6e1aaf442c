/*
 * Tests global hot keys from the code tables up to the messages a page sees. The first tests check
 * the pure translations: a shortcut number splits into a key code in its low byte and modifier
 * bits above, and signatures and key texts are built from numbers. The rest post 46 to claim a
 * shortcut and 47 to give it up, then let the fake desktop press keys. A press comes back as
 * message 48 with the shortcut number the page first sent. Claims belong to a connector and end
 * with it.
 */
#include "support/PageFixture.h"

#include "platform/HotKey.h"
#include "services/desktop/HotKeyCodes.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

using platform::TKey;
using testing::ElementsAre;

// Control is 0x4000, Shift is 0x2000 and 75 is the code of K, 24651 in all.
constexpr int ControlShiftK = 0x4000 + 0x2000 + 75;

std::string Shortcut(int shortcut) { return R"({"Shortcut":)" + std::to_string(shortcut) + "}"; }
// The page sends the shortcut as a number but gets it back as text: 24651 goes in, "24651" comes
// out.
std::string Pressed(int shortcut) { return Message(48, R"({"Shortcut":")" + std::to_string(shortcut) + R"("})"); }

// Takes the signature apart with the highest byte first, so the expected values can be written as
// readable text.
std::string SignatureText(std::uint32_t signature) {
    return {static_cast<char>(signature >> 24), static_cast<char>(signature >> 16), static_cast<char>(signature >> 8),
            static_cast<char>(signature)};
}

// Short numbers are filled up with "A" (12 gives "12AA") and long ones are cut after four
// characters. 12345 therefore gives "1234", the same as 1234 would, so a signature does not
// identify a number.
TEST(HotKeyCodesTest, SignaturesPadTheNumberWithAToFourCharacters) {
    struct TCase {
        std::int32_t Number;
        const char* Text;
    };
    for (const TCase& c : std::vector<TCase>{{0, "0AAA"}, {1, "1AAA"}, {12, "12AA"}, {999, "999A"}, {12345, "1234"}}) {
        EXPECT_EQ(SignatureText(services::HotkeySignature(c.Number)), c.Text);
    }
    // Checks the packed value without the helper above: "0" is 0x30 and "A" is 0x41, first
    // character in the highest byte.
    EXPECT_EQ(services::HotkeySignature(0), 0x30414141u);
}

TEST(HotKeyCodesTest, KeyTextsCarryTheWholeShortcut) {
    // 16449 is 0x4000 + 65, so the modifier bits are part of the text and Control+A differs from
    // plain A.
    EXPECT_EQ(services::HotkeyKeyText(16449), "Hotkey16449");
    EXPECT_EQ(services::HotkeyKeyText(0), "Hotkey0");
}

// The rows sit at the edges of the ranges: 131 is still F20 while 132 has no key, and 105 is
// Keypad9. On the right-hand side only 161 and 163 translate; their neighbours 162 and 164 do not.
TEST(HotKeyCodesTest, KeyCodesTranslateToTheKeyOnTheirCap) {
    struct TCase {
        int Code;
        std::optional<TKey> Key;
    };
    for (const TCase& c : std::vector<TCase>{
             {8, TKey::Backspace}, {9, TKey::Tab}, {13, TKey::Enter}, {16, TKey::Shift}, {17, TKey::Control},
             {27, TKey::Escape}, {32, TKey::Space}, {33, TKey::PageUp}, {37, TKey::Left}, {40, TKey::Down},
             {46, TKey::Delete}, {47, TKey::Help}, {48, TKey::Digit0}, {57, TKey::Digit9}, {65, TKey::A},
             {75, TKey::K}, {90, TKey::Z}, {96, TKey::Keypad0}, {105, TKey::Keypad9}, {106, TKey::KeypadMultiply},
             {107, TKey::KeypadPlus}, {109, TKey::KeypadMinus}, {110, TKey::KeypadDecimal},
             {111, TKey::KeypadDivide}, {112, TKey::F1}, {131, TKey::F20}, {161, TKey::RightShift},
             {163, TKey::RightControl},
             // Without a translation:
             {0, std::nullopt}, {45, std::nullopt}, {91, std::nullopt}, {108, std::nullopt}, {132, std::nullopt},
             {135, std::nullopt}, {162, std::nullopt}, {164, std::nullopt}, {255, std::nullopt}}) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(services::TranslateKeyCode(static_cast<std::uint8_t>(c.Code)), c.Key);
    }
}

TEST(HotKeyCodesTest, OnlyTheFourModifierBitsCount) {
    using namespace platform;
    EXPECT_EQ(services::TranslateModifiers(0x1000), kmSuper);
    EXPECT_EQ(services::TranslateModifiers(0x2000), kmShift);
    EXPECT_EQ(services::TranslateModifiers(0x4000), kmControl);
    EXPECT_EQ(services::TranslateModifiers(0x8000), kmAlt);
    // Adds bits below and above the modifiers plus a key code; none of them may show up in the
    // result.
    EXPECT_EQ(services::TranslateModifiers(0xF000 + 0x0F00 + 0x10000 + 65), kmSuper | kmShift | kmControl | kmAlt);
    // The same lower bits without a modifier must give 0.
    EXPECT_EQ(services::TranslateModifiers(0x0F41), 0u);
}

class HotKeysTest : public PageFixture {
protected:
    fakes::FakeDesktop& Desktop() { return platform.Desktop(); }
};

TEST_F(HotKeysTest, APressSendsTheShortcutAsText) {
    Post(46, Shortcut(ControlShiftK));
    ASSERT_EQ(Desktop().HotKeys.size(), 1u);
    EXPECT_EQ(Desktop().HotKeys[0]->Key, TKey::K);
    EXPECT_EQ(Desktop().HotKeys[0]->Modifiers, platform::kmControl | platform::kmShift);
    Desktop().PressHotKey(TKey::K, platform::kmControl | platform::kmShift);
    // Control+K lacks Shift, so exactly one report is expected below.
    Desktop().PressHotKey(TKey::K, platform::kmControl);  // not this one
    EXPECT_THAT(TakeSent(), ElementsAre(Pressed(ControlShiftK)));
}

// The second request for Control+A must not reach the platform, so three messages lead to two
// requests. The presses come in the opposite order of the claims to show that each reports its own
// number.
TEST_F(HotKeysTest, EachShortcutReportsItselfAndARepeatedOneRegistersOnce) {
    Post(46, Shortcut(0x4000 + 65));
    Post(46, Shortcut(0x4000 + 65));
    Post(46, Shortcut(0x8000 + 112));
    EXPECT_EQ(Desktop().HotKeys.size(), 2u);
    EXPECT_EQ(Desktop().HotKeyRequests, 2);
    Desktop().PressHotKey(TKey::F1, platform::kmAlt);
    Desktop().PressHotKey(TKey::A, platform::kmControl);
    EXPECT_THAT(TakeSent(), ElementsAre(Pressed(0x8000 + 112), Pressed(0x4000 + 65)));
}

// Only the low byte (66, B) and the modifier bits reach the platform, yet the page must get back
// the full 82242 to recognise its own shortcut.
TEST_F(HotKeysTest, BitsOutsideTheModifiersStayInTheReportedShortcut) {
    const int shortcut = 0x10000 + 0x0100 + 0x4000 + 66;
    Post(46, Shortcut(shortcut));
    Desktop().PressHotKey(TKey::B, platform::kmControl);
    EXPECT_THAT(TakeSent(), ElementsAre(Pressed(shortcut)));
}

TEST_F(HotKeysTest, KeysWithoutTranslationRegisterNothing) {
    // Codes without a key are dropped before the platform is asked, which HotKeyRequests staying
    // at 0 shows. A missing or non-numeric shortcut ends the same way.
    for (int code : {45, 132, 200}) Post(46, Shortcut(0x4000 + code));
    Post(46, R"({})");
    Post(46, R"({"Shortcut":"many"})");
    EXPECT_EQ(Desktop().HotKeyRequests, 0);
    EXPECT_TRUE(Desktop().HotKeys.empty());
}

TEST_F(HotKeysTest, RemovalEndsTheClaimAndAddingAgainRenewsIt) {
    Post(46, Shortcut(ControlShiftK));
    Post(47, Shortcut(ControlShiftK));
    EXPECT_TRUE(Desktop().HotKeys.empty());
    Desktop().PressHotKey(TKey::K, platform::kmControl | platform::kmShift);
    EXPECT_TRUE(Sent().empty());
    // Claiming again must work, so removal has to forget the shortcut as well; otherwise this
    // would count as a repeat and register nothing.
    Post(46, Shortcut(ControlShiftK));
    Desktop().PressHotKey(TKey::K, platform::kmControl | platform::kmShift);
    EXPECT_THAT(TakeSent(), ElementsAre(Pressed(ControlShiftK)));
}

// Removing an unknown, an untranslatable or a missing shortcut must not touch the one claim that
// exists.
TEST_F(HotKeysTest, RemovingWhatWasNeverAddedChangesNothing) {
    Post(47, Shortcut(ControlShiftK));
    Post(46, Shortcut(0x4000 + 65));
    Post(47, Shortcut(ControlShiftK));
    Post(47, Shortcut(0x4000 + 45));
    Post(47, "{}");
    EXPECT_EQ(Desktop().HotKeys.size(), 1u);
}

// A refused shortcut must not be remembered as claimed, or the second attempt would be taken for a
// repeat. Both attempts reach the platform, hence two requests.
TEST_F(HotKeysTest, ACombinationAnotherProgramHoldsIsNotKeptAndCanBeTriedAgain) {
    Desktop().TakenHotKeys.insert({TKey::K, platform::kmControl | platform::kmShift});
    Post(46, Shortcut(ControlShiftK));
    EXPECT_TRUE(Desktop().HotKeys.empty());
    Desktop().TakenHotKeys.clear();
    Post(46, Shortcut(ControlShiftK));
    EXPECT_EQ(Desktop().HotKeys.size(), 1u);
    EXPECT_EQ(Desktop().HotKeyRequests, 2);
}

TEST_F(HotKeysTest, TwoPagesWithTheSameShortcutEachHearItOnce) {
    auto otherBrowser = std::make_unique<webview::TZylWynWebBrowser>();
    // Fetched right after the second browser is created, while it is still the latest one the
    // platform made.
    const std::shared_ptr<fakes::FakeWebBrowser> otherPage = platform.LastWebBrowser();
    // Declared after its browser, so it is destroyed first and does not outlive the browser it is
    // attached to.
    bridge::TCorvaneConnector other;
    other.SetBrowser(otherBrowser.get());
    fakes::PostMessage(*otherPage, 46, Shortcut(ControlShiftK));
    Post(46, Shortcut(ControlShiftK));
    Desktop().PressHotKey(TKey::K, platform::kmControl | platform::kmShift);
    EXPECT_THAT(TakeSent(), ElementsAre(Pressed(ControlShiftK)));
    EXPECT_THAT(fakes::SentMessageTexts(*otherPage), ElementsAre(Pressed(ControlShiftK)));
}

// The claims sit with the platform and would outlive the connector if its release did not withdraw
// them.
TEST_F(HotKeysTest, ReleasingTheConnectorEndsItsClaims) {
    Post(46, Shortcut(ControlShiftK));
    Post(46, Shortcut(0x2000 + 90));
    connector.reset();
    EXPECT_TRUE(Desktop().HotKeys.empty());
}

}  // namespace
}  // namespace corvane::test
