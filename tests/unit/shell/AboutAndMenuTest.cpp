/*
 * Checks which texts a language code selects and how the default menu is put together from them.
 * LocalizedTexts gives the captions, and BuildDefaultMenu joins them with a flag and a set of
 * actions. The menu test clicks each item in turn, so that captions, shortcuts and actions are
 * checked in the same order.
 */
#include "shell/DefaultMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvane;
using namespace corvane::shell;

namespace {

struct TLanguageCase {
    const char* Language;
    const char* View;
    const char* Close;
    const char* About;
};

class LanguageTest : public testing::TestWithParam<TLanguageCase> {};

// A code without texts of its own, such as "es" or the empty one, falls back to English.
TEST_P(LanguageTest, ChoosesTheTextsByLanguageWithoutRegardToCase) {
    const TLocalizedTexts& texts = LocalizedTexts(GetParam().Language);
    EXPECT_STREQ(texts.View, GetParam().View);
    EXPECT_STREQ(texts.Close, GetParam().Close);
    EXPECT_STREQ(texts.About, GetParam().About);
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageTest,
                         testing::Values(TLanguageCase{"DE", "Ansicht", "Schließen", "Über"},
                                         TLanguageCase{"fr", "Aperçu", "Fermer", "A propos de"},
                                         TLanguageCase{"EN", "View", "Close", "About"},
                                         TLanguageCase{"es", "View", "Close", "About"},
                                         TLanguageCase{"", "View", "Close", "About"}));

TEST(DefaultMenuTest, HasTheApplicationPositionThenViewWindowAndHelp) {
    std::vector<std::string> clicked;
    // The name is copied into the inner function, which runs long after record has returned;
    // `clicked` is shared by reference so that all actions fill one list.
    const auto record = [&clicked](std::string name) { return [&clicked, name] { clicked.push_back(name); }; };
    const auto menu = BuildDefaultMenu(LocalizedTexts("DE"), true,
                                       {record("reload"), record("minimize"), record("close"), record("about"),
                                        record("support")});

    // Must hold before the menus are indexed.
    ASSERT_EQ(menu.size(), 4u);
    // The first position has neither caption nor items, so the loop below starts at 1.
    EXPECT_EQ(menu[0].Caption, "");
    EXPECT_TRUE(menu[0].Items.empty());
    std::vector<std::string> shown;
    for (std::size_t top = 1; top < menu.size(); ++top) {
        for (const auto& item : menu[top].Items) {
            shown.push_back(menu[top].Caption + "/" + item.Caption + "/" + item.ShortCut);
            // Clicking in the order shown ties each action to its item: two swapped actions would
            // change `clicked`.
            item.OnClick();
        }
    }
    // "Hilfe/Support/" ends in a slash because that item has no shortcut.
    EXPECT_EQ(shown, (std::vector<std::string>{"Ansicht/Neu laden/F5", "Fenster/Minimieren/Ctrl+M",
                                               "Fenster/Schließen/Ctrl+W", "Hilfe/Über/Ctrl+H",
                                               "Hilfe/Support/"}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"reload", "minimize", "close", "about", "support"}));
}

TEST(DefaultMenuTest, FrameworkProjectsNameTheSupportCenter) {
    // No action is clicked, so an empty set will do. With false the caption is "Support Center",
    // with true it is "Support", and it stays English under "FR".
    const auto menu = BuildDefaultMenu(LocalizedTexts("FR"), false, {});
    EXPECT_EQ(menu[3].Items[1].Caption, "Support Center");
}

}  // namespace
