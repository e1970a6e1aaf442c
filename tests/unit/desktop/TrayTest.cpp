/*
 * Drives the tray icon the way a page does: a test posts message 49 with a JSON description,
 * inspects the icon and menu on the fake platform, and compares what is sent back to the page, 50
 * for a click on the icon and 51 for a chosen entry. Two ways of counting meet here. The fake menu
 * is addressed by the position an entry has once shown, while message 51 carries its position in
 * the JSON, and the two drift apart as soon as an entry is left out. The icon lives as long as the
 * connector, which takes only the first update.
 */
#include "support/PageFixture.h"

#include "base/FileIo.h"
#include "services/desktop/IconData.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace corvane::test {
namespace {

using testing::ElementsAre;

// Open (enabled), a separator, an entry without caption, Size (a submenu with
// the radio group 1 of Small, Medium and Large, a plain checked entry and
// Other in group 2), Locked (no "Enabled") and Hidden.
const char* const SampleMenu = R"({"Items": [
  {"Caption": "Open", "Hint": "Opens it", "Enabled": true},
  {"Caption": "-", "RadioItem": true, "Enabled": true},
  {"Hint": "no caption", "Enabled": true, "Items": [{"Caption": "Lost", "Enabled": true}]},
  {"Caption": "Size", "Enabled": true, "Items": [
    {"Caption": "Small", "RadioItem": true, "GroupIndex": 1, "Checked": true, "Enabled": true},
    {"Caption": "Medium", "RadioItem": true, "GroupIndex": 1, "Enabled": true},
    {"Caption": "Large", "RadioItem": true, "GroupIndex": 1, "Enabled": true},
    {"Caption": "Pinned", "Checked": true, "GroupIndex": 1, "Enabled": true},
    {"Caption": "Other", "RadioItem": true, "GroupIndex": 2, "Checked": true, "Enabled": true},
    {"Caption": "More", "Enabled": true, "Items": [
      {"Caption": "Deep", "RadioItem": true, "GroupIndex": 1, "Checked": true, "Enabled": true}]}]},
  {"Caption": "Locked"},
  {"Caption": "Hidden", "Visible": false, "Enabled": true}]})";

// The expected text is compared as a whole, so member order and spacing count. MenuClick("3-3",
// true) gives the data {"MenuItemIndex":"3-3","Checked":true}: the path is a string with dashes
// between the levels, the mark a bare boolean.
std::string MenuClick(const std::string& path, bool checked) {
    return Message(51, R"({"MenuItemIndex":")" + path + R"(","Checked":)" + (checked ? "true" : "false") + "}");
}

class TrayTest : public PageFixture {
protected:
    // EXPECT_EQ records a wrong count but lets the test run on, so at() is used rather than an
    // unchecked index.
    fakes::FakeTrayIcon& Tray() {
        EXPECT_EQ(platform.Desktop().TrayIcons.size(), 1u);
        return *platform.Desktop().TrayIcons.at(0);
    }
    fakes::FakeMenu& Menu() { return Tray().MenuEntries; }

    // Messages from before the choice are thrown away first, so the result holds only what this
    // choice caused. The path counts shown entries from the top level down.
    std::vector<std::string> Choose(const std::vector<std::size_t>& path) {
        TakeSent();
        EXPECT_TRUE(Menu().Choose(path));
        return TakeSent();
    }

    // Reads the marks of the first count entries under parent. Marks({2}, 5) looks at {2, 0} to
    // {2, 4}, which is Small to Other and stops short of More.
    std::vector<bool> Marks(const std::vector<std::size_t>& parent, std::size_t count) {
        std::vector<bool> marks;
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<std::size_t> path = parent;
            path.push_back(i);
            marks.push_back(Menu().At(path).Checked);
        }
        return marks;
    }
};

TEST_F(TrayTest, TheFirstUpdateShowsTheIconWithItsHintAndMenu) {
    Post(49, std::string(R"({"Hint": "My app", "PopupMenu": )") + SampleMenu + "}");
    EXPECT_TRUE(Tray().Shown);
    EXPECT_EQ(Tray().Hint, "My app");
    // The entry without caption is left out; the separator keeps its place.
    ASSERT_EQ(Menu().Items.size(), 5u);
    EXPECT_EQ(Menu().At({0}).Hint, "Opens it");
    EXPECT_EQ(Menu().At({1}).Caption, "-");
    // The separator asks for RadioItem in the JSON and still gets no mark.
    EXPECT_EQ(Menu().At({1}).Mark, platform::TMenuMark::None);
    EXPECT_EQ(Menu().At({2}).Caption, "Size");
    EXPECT_EQ(Menu().At({2, 0}).Mark, platform::TMenuMark::Radio);
    // Pinned has a GroupIndex but no RadioItem, so it is the latter that decides between the two
    // kinds of mark.
    EXPECT_EQ(Menu().At({2, 3}).Mark, platform::TMenuMark::Check);
    EXPECT_FALSE(Menu().At({3}).Enabled);
    // A hidden entry stays in the list with Visible off, unlike the one without caption, which is
    // dropped.
    EXPECT_FALSE(Menu().At({4}).Visible);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TrayTest, AChoiceReportsTheIndexPathWithSeparatorsAndLeftOutEntriesCounted) {
    Post(49, std::string(R"({"PopupMenu": )") + SampleMenu + "}");
    EXPECT_THAT(Choose({0}), ElementsAre(MenuClick("0", false)));
    // Pinned is shown at {2, 3}. The dropped entry still uses up number 2 in the JSON, so Size is
    // 3 there, and nothing is dropped inside Size, which gives "3-3".
    EXPECT_THAT(Choose({2, 3}), ElementsAre(MenuClick("3-3", true)));
    EXPECT_THAT(Choose({2, 5, 0}), ElementsAre(MenuClick("3-5-0", true)));
}

TEST_F(TrayTest, EntriesWithoutEnabledSeparatorsAndHiddenOnesCannotBeChosen) {
    Post(49, std::string(R"({"PopupMenu": )") + SampleMenu + "}");
    // The first path is spelt out to give the list its element type; {3} then becomes a path with
    // the single step 3. The three paths are the separator, Locked and Hidden.
    for (const std::vector<std::size_t>& path : {std::vector<std::size_t>{1}, {3}, {4}}) EXPECT_FALSE(Menu().Choose(path));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TrayTest, ARadioEntryTakesTheMarkFromTheRadioEntriesOfItsGroupInItsMenu) {
    Post(49, std::string(R"({"PopupMenu": )") + SampleMenu + "}");
    // Small holds the mark of group 1 at the start, so choosing Large has to clear one entry and
    // set another. The marks go from on, off, off, on, on to off, off, on, on, on.
    EXPECT_THAT(Choose({2, 2}), ElementsAre(MenuClick("3-2", true)));
    // Pinned shares the group but is no radio entry; Other is in group 2;
    // Deep sits in another menu.
    EXPECT_THAT(Marks({2}, 5), ElementsAre(false, false, true, true, true));
    EXPECT_TRUE(Menu().At({2, 5, 0}).Checked);
    // Again: it stays on.
    EXPECT_THAT(Choose({2, 2}), ElementsAre(MenuClick("3-2", true)));
    EXPECT_THAT(Marks({2}, 5), ElementsAre(false, false, true, true, true));
}

TEST_F(TrayTest, AnEntryThatIsNoRadioEntryKeepsItsMark) {
    Post(49, std::string(R"({"PopupMenu": )") + SampleMenu + "}");
    for (int round = 0; round < 2; ++round) {
        // The reported mark is the one the entry already had, not a toggled one, and the second
        // round shows that the first left nothing changed.
        EXPECT_THAT(Choose({2, 3}), ElementsAre(MenuClick("3-3", true)));
        EXPECT_THAT(Choose({0}), ElementsAre(MenuClick("0", false)));
    }
    EXPECT_TRUE(Menu().At({2, 3}).Checked);
}

TEST_F(TrayTest, AClickOnTheIconSendsAnEmptyEvent) {
    // An empty object is enough to create the icon; the hint, image and menu are all optional.
    Post(49, "{}");
    Tray().OnClick();
    EXPECT_THAT(TakeSent(), ElementsAre(Message(50, "{}")));
    EXPECT_TRUE(Menu().Items.empty());
}

TEST_F(TrayTest, ASecondUpdateChangesNothing) {
    Post(49, R"({"Hint": "first", "PopupMenu": {"Items": [{"Caption": "A", "Enabled": true}]}})");
    // Hint, captions and number of entries all differ from the first request, so an update that
    // took only part of it would show too.
    Post(49, R"({"Hint": "second", "PopupMenu": {"Items": [{"Caption": "B"}, {"Caption": "C"}]}})");
    EXPECT_EQ(Tray().Hint, "first");
    EXPECT_EQ(Menu().ItemsSet, 1);
    EXPECT_EQ(Menu().At({0}).Caption, "A");
}

TEST_F(TrayTest, ElementsThatAreNotObjectsAreLeftOutAndTheOthersKeepTheirPositions) {
    Post(49, R"({"PopupMenu": {"Items": [7, {"Caption": "A", "Enabled": true}, null,
      {"Caption": "B", "Enabled": true, "Items": ["x", {"Caption": "C", "Enabled": true}]}]}})");
    ASSERT_EQ(Menu().Items.size(), 2u);
    // In the JSON 7 is 0, A is 1, null is 2 and B is 3. A is therefore shown first but reported as
    // "1", and C, second after "x" inside B, as "3-1".
    EXPECT_THAT(Choose({0}), ElementsAre(MenuClick("1", false)));
    EXPECT_THAT(Choose({1, 0}), ElementsAre(MenuClick("3-1", false)));
}

TEST_F(TrayTest, TheIconIsReadFromAFileUrlAndAnythingElseLeavesNone) {
    base::WriteWholeFile(PathOf("icon.png"), "PNG-bytes");
    base::WriteWholeFile(PathOf("icon.txt"), "not an image");
    struct TCase {
        std::string Icon;
        std::string Image;
    };
    for (const TCase& c : std::vector<TCase>{{"file://" + PathOf("icon.png"), "PNG-bytes"},
                                             {"file://" + PathOf("icon.txt"), ""},
                                             {"file://" + PathOf("missing.png"), ""},
                                             {"file://" + dir.string(), ""},
                                             {"file:///dev/zero", ""},
                                             {"icon.png", ""},
                                             {"", ""}}) {
        SCOPED_TRACE(c.Icon);
        // A connector ignores a second update, so each row needs a new one. Replacing the old one
        // also removes its icon, which keeps the count in Tray() at one.
        connector = std::make_unique<bridge::TCorvaneConnector>();
        connector->SetBrowser(browser.get());
        Post(49, R"({"Hint": "h", "Icon": )" + Quote(c.Icon) + "}");
        EXPECT_EQ(Tray().Image, c.Image);
        // An unusable icon address costs only the image; the icon itself still appears.
        EXPECT_TRUE(Tray().Shown);
    }
}

TEST_F(TrayTest, AnHttpIconIsReadOnlyFromThePagesOwnServer) {
    struct TCase {
        const char* Icon;
        const char* Page;
    };
    // Refused before any connection is tried: another host, another port,
    // another scheme, or a page that is not served over http.
    for (const TCase& c : std::vector<TCase>{{"http://example.com:8080/i.png", "http://127.0.0.1:8080/"},
                                             {"http://127.0.0.1:9/i.png", "http://127.0.0.1:8080/"},
                                             {"https://127.0.0.1:8080/i.png", "http://127.0.0.1:8080/"},
                                             {"ftp://127.0.0.1:8080/i.png", "http://127.0.0.1:8080/"},
                                             {"http://127.0.0.1:8080/i.png", "file:///index.html"},
                                             {"http://127.0.0.1:8080/i.png", ""}}) {
        SCOPED_TRACE(c.Icon);
        // Calling the reader directly lets a row choose the page's address. The first four rows
        // differ from the page in one part only, so each tests one part of the comparison.
        EXPECT_FALSE(services::ReadIconData(c.Icon, c.Page).has_value());
    }
}

TEST_F(TrayTest, ReleasingTheConnectorTakesTheIconAway) {
    Post(49, R"({"PopupMenu": {"Items": [{"Caption": "A", "Enabled": true}]}})");
    // A copy, because the menu goes away with the connector and a reference would then point at
    // nothing. Its OnClick has to cope with being called after that.
    const platform::TMenuItem entry = Menu().At({0});
    connector.reset();
    EXPECT_TRUE(platform.Desktop().TrayIcons.empty());
    entry.OnClick();  // a click still on its way finds nothing
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TrayTest, ThePageSendingTheEventsItselfChangesNothing) {
    Post(50, "{}");
    // 50 and 51 travel towards the page. Coming from the page they neither create an icon nor get
    // echoed.
    Post(51, R"({"MenuItemIndex": "0", "Checked": true})");
    EXPECT_TRUE(platform.Desktop().TrayIcons.empty());
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace corvane::test
