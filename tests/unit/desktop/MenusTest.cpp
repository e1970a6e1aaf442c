/*
 * Tests the menus a page defines: the menu bar, the context menu and dragging a file out of the
 * window. A test posts a definition, which the connector turns into native entries in the fake
 * window, then chooses entries by index path and compares the messages sent to the page. Clicks
 * come back as 39 for the bar and 42 for the context menu, with the index path, the mark after the
 * click and the GUID of the definition. Bar and context menu keep separate items and GUIDs. Marks
 * live in the entries between clicks, so the order of choices within a test matters.
 */
#include "support/PageFixture.h"

#include "fakes/FakeWindow.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace corvane::test {
namespace {

using testing::ElementsAre;

// File | Edit, where Edit holds Undo, a separator, a hidden and a disabled
// entry, View (an auto-check entry, a plain checked one, and the radio
// group 1 of Small and Large, with Other in group 2) and Deep.
const char* const SampleItems = R"([
  {"Caption": "File", "Items": [{"Caption": "Open"}, {"Caption": "Save", "Hint": "Saves it"}]},
  {"Caption": "Edit", "Items": [
    {"Caption": "Undo"}, {"Caption": "-"}, {"Caption": "Secret", "Visible": false},
    {"Caption": "Paste", "Enabled": false},
    {"Caption": "View", "Items": [
      {"Caption": "Status bar", "AutoCheck": true},
      {"Caption": "Pinned", "Checked": true},
      {"Caption": "Small", "RadioItem": true, "AutoCheck": true, "GroupIndex": 1, "Checked": true},
      {"Caption": "Large", "RadioItem": true, "AutoCheck": true, "GroupIndex": 1},
      {"Caption": "Other", "RadioItem": true, "AutoCheck": true, "GroupIndex": 2, "Checked": true}]},
    {"Caption": "Deep", "Items": [{"Caption": "Deeper", "Items": [{"Caption": "Deepest"}]}]}]},
  {"Caption": "Help"}])";

// An empty guid leaves the key out altogether, which the menus treat differently from a new GUID.
// `more` is pasted in before the closing brace and so has to start with a comma.
std::string Definition(const std::string& guid, const std::string& items, const std::string& more = {}) {
    std::string text = "{";
    if (!guid.empty()) text += R"("GUID":")" + guid + R"(",)";
    text += R"("Items":)" + items + more + "}";
    return text;
}

// Builds the expected click report. The path is a text such as "1-4-0", and the key order must
// match because whole messages are compared.
std::string Click(int id, const std::string& path, bool checked, const std::string& guid) {
    return Message(id, R"({"MenuItemIndex":")" + path + R"(","Checked":)" + (checked ? "true" : "false") +
                           R"(,"GUID":")" + guid + R"("})");
}

class MenusTest : public PageFixture {
protected:
    fakes::FakeWindow& Window() { return static_cast<fakes::FakeWindow&>(*window); }
    // Needs an existing menu bar, so a definition or SetMenuBar has to come first.
    fakes::FakeMenu& Bar() { return *Window().FindMenuBar(); }
    // at() throws when no context menu has been created yet, where operator[] would be undefined.
    fakes::FakePopupMenu& Popup() { return *Window().PopupMenus.at(0); }

    // Chooses the entry at `path` of the menu bar and returns what the page was sent.
    std::vector<std::string> ChooseInBar(const std::vector<std::size_t>& path) {
        // Drops earlier messages so that the result holds only what this one choice caused.
        TakeSent();
        EXPECT_TRUE(Bar().Choose(path));
        return TakeSent();
    }
};

// ---- 38, 39 the menu bar

TEST_F(MenusTest, EntriesShowTheDefinition) {
    // Covers the mapping of each kind of entry. An entry with "AutoCheck" or "Checked" gets a
    // check mark slot even while unchecked, a "RadioItem" gets the radio mark, and "Undo" with
    // none of these gets no mark.
    Post(38, Definition("bar", SampleItems));
    const auto& bar = Bar();
    ASSERT_EQ(bar.Items.size(), 3u);
    EXPECT_EQ(bar.At({0, 1}).Caption, "Save");
    EXPECT_EQ(bar.At({0, 1}).Hint, "Saves it");
    EXPECT_EQ(bar.At({1, 1}).Caption, "-");
    EXPECT_FALSE(bar.At({1, 2}).Visible);
    EXPECT_FALSE(bar.At({1, 3}).Enabled);
    EXPECT_EQ(bar.At({1, 0}).Mark, platform::TMenuMark::None);
    EXPECT_EQ(bar.At({1, 4, 0}).Mark, platform::TMenuMark::Check);
    EXPECT_FALSE(bar.At({1, 4, 0}).Checked);
    EXPECT_EQ(bar.At({1, 4, 1}).Mark, platform::TMenuMark::Check);
    EXPECT_TRUE(bar.At({1, 4, 1}).Checked);
    EXPECT_EQ(bar.At({1, 4, 2}).Mark, platform::TMenuMark::Radio);
    EXPECT_EQ(bar.At({1, 5, 0, 0}).Caption, "Deepest");
    EXPECT_TRUE(bar.At({1, 5, 0, 0}).ShortCut.empty());
    // Installing a bar is not confirmed to the page.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MenusTest, AChoiceReportsTheIndexPathOutermostFirst) {
    Post(38, Definition("bar", SampleItems));
    struct TCase {
        std::vector<std::size_t> Path;
        const char* Reported;
    };
    // The numbers are zero-based positions from the top level inwards: "1-5-0-0" is Edit, Deep,
    // Deeper, Deepest.
    for (const TCase& c : std::vector<TCase>{{{0, 1}, "0-1"}, {{2}, "2"}, {{1, 0}, "1-0"}, {{1, 5, 0, 0}, "1-5-0-0"}}) {
        SCOPED_TRACE(c.Reported);
        EXPECT_THAT(ChooseInBar(c.Path), ElementsAre(Click(39, c.Reported, false, "bar")));
    }
}

TEST_F(MenusTest, SeparatorsHiddenDisabledAndSubmenuEntriesCannotBeChosen) {
    Post(38, Definition("bar", SampleItems));
    TakeSent();
    // In this order: the separator, the hidden "Secret", the disabled "Paste" and "View", which
    // only opens its submenu.
    for (const std::vector<std::size_t>& path : {std::vector<std::size_t>{1, 1}, {1, 2}, {1, 3}, {1, 4}}) EXPECT_FALSE(Bar().Choose(path));
    EXPECT_TRUE(Sent().empty());
}

// The report must carry the new state, so the mark has to flip before the message is built: the
// first click gives true, the second false.
TEST_F(MenusTest, AutoCheckFlipsTheMarkBeforeTheClickIsReported) {
    Post(38, Definition("bar", SampleItems));
    EXPECT_THAT(ChooseInBar({1, 4, 0}), ElementsAre(Click(39, "1-4-0", true, "bar")));
    EXPECT_TRUE(Bar().At({1, 4, 0}).Checked);
    EXPECT_THAT(ChooseInBar({1, 4, 0}), ElementsAre(Click(39, "1-4-0", false, "bar")));
    EXPECT_FALSE(Bar().At({1, 4, 0}).Checked);
    // Without auto-check the mark stays as defined.
    EXPECT_THAT(ChooseInBar({1, 4, 1}), ElementsAre(Click(39, "1-4-1", true, "bar")));
    EXPECT_TRUE(Bar().At({1, 4, 1}).Checked);
}

// Large takes the mark from Small, as both are in group 1. Pinned (group 0) and Other (group 2)
// sit under the same parent but keep theirs.
TEST_F(MenusTest, ARadioItemTakesTheMarkFromItsGroupOnly) {
    Post(38, Definition("bar", SampleItems));
    EXPECT_THAT(ChooseInBar({1, 4, 3}), ElementsAre(Click(39, "1-4-3", true, "bar")));
    const auto marks = [&] {
        std::vector<bool> checked;
        for (std::size_t i = 0; i < 5; ++i) checked.push_back(Bar().At({1, 4, i}).Checked);
        return checked;
    };
    // In order: Status bar, Pinned, Small, Large, Other. Only Small and Large differ from the
    // definition.
    EXPECT_THAT(marks(), ElementsAre(false, true, false, true, true));
    // Choosing the checked one again leaves it checked and the others as they are.
    EXPECT_THAT(ChooseInBar({1, 4, 3}), ElementsAre(Click(39, "1-4-3", true, "bar")));
    EXPECT_THAT(marks(), ElementsAre(false, true, false, true, true));
}

// Group membership does not depend on being a radio item. B and A both lack a "GroupIndex" and so
// share group 0, which clears the plain entry A. C is in group 3 and D has another parent, so both
// stay checked.
TEST_F(MenusTest, ARadioItemClearsEveryEntryOfItsGroupUnderTheSameParent) {
    Post(38, Definition("bar", R"([
      {"Caption": "A", "Checked": true}, {"Caption": "B", "RadioItem": true, "AutoCheck": true},
      {"Caption": "C", "Checked": true, "GroupIndex": 3},
      {"Caption": "Sub", "Items": [{"Caption": "D", "Checked": true}]}])"));
    EXPECT_THAT(ChooseInBar({1}), ElementsAre(Click(39, "1", true, "bar")));
    EXPECT_FALSE(Bar().At({0}).Checked);
    EXPECT_TRUE(Bar().At({2}).Checked);
    EXPECT_TRUE(Bar().At({3, 0}).Checked);
}

TEST_F(MenusTest, ASecondDefinitionReplacesEveryItemAndKeepsTheGuidUnlessItBringsOne) {
    Post(38, Definition("first", SampleItems));
    Post(38, Definition("", R"([{"Caption": "Only"}])"));
    ASSERT_EQ(Bar().Items.size(), 1u);
    // The new items report under "first", because the second definition brought no GUID of its
    // own.
    EXPECT_THAT(ChooseInBar({0}), ElementsAre(Click(39, "0", false, "first")));
    Post(38, Definition("second", R"([{"Caption": "New"}, {"Caption": "Newer"}])"));
    EXPECT_THAT(ChooseInBar({1}), ElementsAre(Click(39, "1", false, "second")));
    // Three definitions set the items of one and the same bar three times; no new bar is created,
    // which would restart the count.
    EXPECT_EQ(Window().MenuBar().ItemsSet, 3);
}

TEST_F(MenusTest, AnEmptyOrMissingItemListLeavesAnEmptyBar) {
    for (const char* definition : {R"({"GUID":"g","Items":[]})", R"({"GUID":"g"})", "{}"}) {
        SCOPED_TRACE(definition);
        // Fills the bar again in each round, so that an empty bar afterwards is the work of the
        // definition under test.
        Post(38, Definition("g", SampleItems));
        Post(38, definition);
        // The bar itself must stay; only its entries go.
        ASSERT_NE(Window().FindMenuBar(), nullptr);
        EXPECT_TRUE(Bar().Items.empty());
    }
}

TEST_F(MenusTest, AClickWithoutAnyGuidCarriesEmptyText) {
    Post(38, R"({"Items":[{"Caption":"A"}]})");
    EXPECT_THAT(ChooseInBar({0}), ElementsAre(Click(39, "0", false, "")));
}

// Skipped elements still count in the reported path. A is the first entry shown but element 1 of
// the array, C is element 5, and D is element 1 of its list, hence "1" and "5-1". The page can use
// the path directly on the array it sent.
TEST_F(MenusTest, ElementsThatAreNotObjectsAreLeftOutAndTheOthersKeepTheirPositions) {
    Post(38, Definition("bar", R"([1, {"Caption": "A"}, "B", null, [], {"Caption": "C", "Items": [true, {"Caption": "D"}]}])"));
    ASSERT_EQ(Bar().Items.size(), 2u);
    EXPECT_THAT(ChooseInBar({0}), ElementsAre(Click(39, "1", false, "bar")));
    EXPECT_THAT(ChooseInBar({1, 0}), ElementsAre(Click(39, "5-1", false, "bar")));
}

// A value of the wrong kind counts as missing: "Enabled": "no" leaves the entry enabled, and
// "Items" given as an object adds no children. "ShortCut" has no effect either.
TEST_F(MenusTest, KeysOfTheWrongKindLeaveTheirDefaults) {
    Post(38, Definition("bar", R"([
      {"Caption": {}, "Checked": "maybe", "Enabled": "no", "Visible": [], "AutoCheck": "yes",
       "RadioItem": {}, "GroupIndex": 300, "Items": {"Caption": "not a list"}},
      {"Caption": "B", "RadioItem": true, "AutoCheck": true, "GroupIndex": -1},
      {"Caption": "C", "Checked": true, "ShortCut": "Ctrl+C", "Default": true}])"));
    const auto& first = Bar().At({0});
    EXPECT_EQ(first.Caption, "");
    EXPECT_FALSE(first.Checked);
    EXPECT_TRUE(first.Enabled);
    EXPECT_TRUE(first.Visible);
    EXPECT_EQ(first.Mark, platform::TMenuMark::None);
    EXPECT_TRUE(first.Items.empty());
    EXPECT_TRUE(Bar().At({2}).ShortCut.empty());
    // "GroupIndex" -1 is no byte: B stays in group 0 and clears C.
    EXPECT_THAT(ChooseInBar({1}), ElementsAre(Click(39, "1", true, "bar")));
    EXPECT_FALSE(Bar().At({2}).Checked);
}

TEST_F(MenusTest, ThePageItemsReplaceTheDefaultMenuInTheSameBar) {
    bool reloaded = false;
    platform::TMenuItem reload;
    reload.Caption = "Reload";
    reload.OnClick = [&] { reloaded = true; };
    platform::TMenuItem view;
    view.Caption = "View";
    view.Items = {reload};
    // Stands for the menu the program shows before the page defines one.
    Window().SetMenuBar({platform::TMenuItem{}, view});
    fakes::FakeMenu* defaultBar = Window().FindMenuBar();

    Post(38, Definition("bar", R"([{"Caption": "Mine"}])"));
    // The same bar object must be reused, with the page's items replacing both default entries and
    // their click handlers.
    EXPECT_EQ(Window().FindMenuBar(), defaultBar);
    ASSERT_EQ(Bar().Items.size(), 1u);
    EXPECT_THAT(ChooseInBar({0}), ElementsAre(Click(39, "0", false, "bar")));
    // Choosing entry 0 must run the page's handler and nothing left over from the default menu.
    EXPECT_FALSE(reloaded);
}

TEST_F(MenusTest, ThePageSendingItsOwnEventsOrACloseChangesNothing) {
    Post(38, Definition("bar", SampleItems));
    // Without coordinates this creates the context menu but does not open it, so no message 40
    // goes out and the final check can expect silence.
    Post(40, Definition("pop", SampleItems));
    // 39 and 42 are reports meant for the page. Coming from the page, they must neither click an
    // entry nor change a definition.
    for (int id : {39, 41, 42}) Post(id, R"({"MenuItemIndex":"0","Checked":true,"GUID":"bar"})");
    EXPECT_EQ(Bar().ItemsSet, 1);
    EXPECT_EQ(Popup().ItemsSet, 1);
    EXPECT_TRUE(Popup().Popups.empty());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MenusTest, ReleasingTheConnectorTakesItsItemsOutOfTheBar) {
    Post(38, Definition("bar", SampleItems));
    // A copy, because the reset below empties the bar and with it the original entry.
    const platform::TMenuItem open = Bar().At({0, 0});
    connector.reset();
    EXPECT_TRUE(Bar().Items.empty());
    // The copied handler outlives the connector, so it must notice that its owner is gone instead
    // of reaching into it.
    open.OnClick();  // a click still on its way finds nothing
    EXPECT_TRUE(Sent().empty());
}

// ---- 40-42 the context menu

TEST_F(MenusTest, AContextMenuOpensAtThePointAfterTellingThePage) {
    std::vector<std::string> sentBeforeOpening;
    Post(40, Definition("pop", SampleItems, R"(,"X":120,"Y":-8)"));
    ASSERT_EQ(Window().PopupMenus.size(), 1u);
    EXPECT_THAT(Popup().Popups, ElementsAre(fakes::FakePopupMenu::TPoint{120, -8}));
    EXPECT_THAT(TakeSent(), ElementsAre(Message(40, "{}")));

    // Records what had been sent at the moment the menu opens. An open menu may block until it is
    // closed, so the page has to hear of it beforehand.
    Popup().OnPopup = [&] { sentBeforeOpening = Sent(); };
    // Reuses the defined items, as no GUID is given. TakeSent above has already removed the first
    // 40, so exactly one is expected.
    Post(40, R"({"X":1,"Y":2})");
    EXPECT_THAT(sentBeforeOpening, ElementsAre(Message(40, "{}")));

    TakeSent();
    ASSERT_TRUE(Popup().Choose({1, 4, 0}));
    EXPECT_THAT(TakeSent(), ElementsAre(Click(42, "1-4-0", true, "pop")));
    // The menu bar's clicks keep their own GUID and number.
    Post(38, Definition("bar", R"([{"Caption": "A"}])"));
    // Both menus exist now; a choice in the bar must report 39 and "bar", not 42 and "pop".
    EXPECT_THAT(ChooseInBar({0}), ElementsAre(Click(39, "0", false, "bar")));
}

// For a context menu a definition without GUID only says where to open: its "Items" are ignored,
// unlike in the menu bar, where they replace the old ones.
TEST_F(MenusTest, AContextMenuWithoutGuidKeepsItsItemsAndMarks) {
    Post(40, Definition("pop", SampleItems));
    ASSERT_TRUE(Popup().Choose({1, 4, 0}));
    TakeSent();
    Post(40, Definition("", R"([{"Caption": "Ignored"}])", R"(,"X":5,"Y":6)"));
    EXPECT_EQ(Window().PopupMenus.size(), 1u);
    EXPECT_EQ(Popup().ItemsSet, 1);
    EXPECT_TRUE(Popup().At({1, 4, 0}).Checked);
    EXPECT_THAT(Popup().Popups, ElementsAre(fakes::FakePopupMenu::TPoint{5, 6}));
    ASSERT_TRUE(Popup().Choose({1, 4, 0}));
    // Status bar was checked by the first choice, so this one reports false. Rebuilt items would
    // have started unchecked and reported true.
    EXPECT_THAT(TakeSent(), ElementsAre(Message(40, "{}"), Click(42, "1-4-0", false, "pop")));
}

// The items are taken over each time, three in all, but with a coordinate missing or not a number
// the menu neither opens nor is announced.
TEST_F(MenusTest, AContextMenuOpensOnlyWithBothCoordinates) {
    for (const char* point : {R"(,"X":5)", R"(,"Y":5)", R"(,"X":"five","Y":5)"}) {
        SCOPED_TRACE(point);
        Post(40, Definition("pop", R"([{"Caption": "A"}])", point));
    }
    EXPECT_EQ(Popup().ItemsSet, 3);
    EXPECT_TRUE(Popup().Popups.empty());
    EXPECT_TRUE(Sent().empty());
}

// ---- 262 dragging a file out

TEST_F(MenusTest, ADragTakesThePathWithSlashesAndTellsThePageNothing) {
    // The JSON text holds one backslash, /tmp/a\b.txt, which must become a slash. Spaces and
    // accented letters in the next path pass through as UTF-8.
    Post(262, R"({"Path":"/tmp/a\\b.txt"})");
    Post(262, R"({"Path":"/tmp/a folder/\u00e9t\u00e9"})");
    // This and the next message have no text under "Path", so they start no drag and only two are
    // recorded.
    Post(262, R"({"File":"/tmp/x"})");
    Post(262, R"({"Path":["/tmp/x"]})");
    EXPECT_THAT(Window().FileDrags, ElementsAre("/tmp/a/b.txt", "/tmp/a folder/\xC3\xA9t\xC3\xA9"));
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace corvane::test
