/*
 * Checks how a registry key path is reduced to the name of its last level, and how that name
 * becomes an .ini file name. Since the name ends up as a file name, a last level that could lead
 * elsewhere is refused.
 */
#include "services/registry/RegistryStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace corvane;

namespace {

struct TKeyNameCase {
    const char* Name;
    std::string KeyPath;
    // An empty string is a valid name and differs from none.
    std::optional<std::string> KeyName;  // none: refused
};

class RegistryKeyNameTest : public testing::TestWithParam<TKeyNameCase> {};

TEST_P(RegistryKeyNameTest, TakesTheLastLevel) {
    EXPECT_EQ(services::RegistryKeyName(GetParam().KeyPath), GetParam().KeyName);
}

// Backslashes separate levels only outside quotes, and a doubled quote inside quotes stands for
// one. With two trailing backslashes, one is dropped and the other still separates, so the last
// level is empty. Slashes, a backslash within the quoted last level, and the names "." and ".."
// are refused; "..." and "a..b" are ordinary names.
INSTANTIATE_TEST_SUITE_P(Paths, RegistryKeyNameTest,
                         testing::Values(TKeyNameCase{"ThreeLevels", R"(Software\Corvane\Settings)", "Settings"},
                                         TKeyNameCase{"OneLevel", "Settings", "Settings"},
                                         TKeyNameCase{"TrailingBackslash", R"(Software\Settings\)", "Settings"},
                                         TKeyNameCase{"OnlyOneTrailingBackslashDropped", R"(Software\Settings\\)", ""},
                                         TKeyNameCase{"Empty", "", ""},
                                         TKeyNameCase{"QuotedLevel", R"(Software\"My Settings")", "My Settings"},
                                         TKeyNameCase{"QuotedBackslashHidesLevels", R"("Soft\ware"\Key)", "Key"},
                                         TKeyNameCase{"DoubledQuoteInsideQuotes", R"(A\"say ""hi""")", R"(say "hi")"},
                                         TKeyNameCase{"ParentLevelsDoNotCount", R"(..\..\Key)", "Key"},
                                         TKeyNameCase{"BackslashInQuotedLastLevel", R"(Software\"a\b")", std::nullopt},
                                         TKeyNameCase{"Slash", "a/b", std::nullopt},
                                         TKeyNameCase{"SlashClimbing", R"(Software\x/../../escape)", std::nullopt},
                                         TKeyNameCase{"Dot", R"(Software\.)", std::nullopt},
                                         TKeyNameCase{"DotDot", R"(Software\..)", std::nullopt},
                                         TKeyNameCase{"DotDotAlone", "..", std::nullopt},
                                         TKeyNameCase{"DotsInName", "a..b", "a..b"},
                                         TKeyNameCase{"ThreeDots", "...", "..."}),
                         [](const testing::TestParamInfo<TKeyNameCase>& info) { return info.param.Name; });

TEST(RegistryKeyFileTest, NameFollowedByIni) {
    EXPECT_EQ(services::RegistryKeyFile("Settings"), "Settings.ini");
    // Paths with an empty last level therefore share this one file name.
    EXPECT_EQ(services::RegistryKeyFile(""), ".ini");
}

}  // namespace
