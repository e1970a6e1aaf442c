/*
 * Compares the host's table of protocol codes with the "NAME: number" entries that a regular
 * expression picks out of the page library's script. One test walks the script's entries and looks
 * each up by name in ProtocolCodes; the other walks ProtocolCodes and looks for script entries
 * that give the same number another name. Numbers are compared within a prefix family, so two
 * families may use the same number.
 */
#include "base/FileIo.h"
#include "bridge/Protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

using namespace corvane;

namespace {

// A script name outside these prefixes is dropped without notice, while an entry of ProtocolCodes
// outside them fails the second test.
constexpr std::string_view kFamilies[] = {"NM_", "IR_", "NP_", "NC_", "OP_", "OA_", "KEY_"};

// "KEY_ALL_ACCESS" is of family "KEY_".
std::string_view FamilyOf(std::string_view name) { return name.substr(0, name.find('_') + 1); }

struct TPageCode {
    std::string Name;
    int Value;
};

// Every "NAME: number" entry of the families above in the page library.
std::vector<TPageCode> PageLibraryCodes() {
    const std::string script = base::ReadWholeFile(CORVANE_PAGE_LIBRARY);
    // Takes decimal numbers alone: in "NM_X: 0x10" the digit is followed by a letter, so there is
    // no word boundary and no match.
    const std::regex entry(R"(\b([A-Z]+_[A-Z0-9_]+)\s*:\s*(\d+)\b)");
    std::vector<TPageCode> codes;
    for (auto match = std::sregex_iterator(script.begin(), script.end(), entry); match != std::sregex_iterator();
         ++match) {
        const std::string name = (*match)[1].str();
        if (std::ranges::find(kFamilies, FamilyOf(name)) != std::end(kFamilies))
            codes.push_back({name, std::stoi((*match)[2].str())});
    }
    return codes;
}

TEST(ProtocolTest, EveryPageLibraryNameHasItsNumber) {
    const std::vector<TPageCode> pageCodes = PageLibraryCodes();
    // Without this check, a script in which the expression matches nothing would let the loop
    // below pass over an empty list.
    for (std::string_view family : kFamilies) {
        const auto inFamily = [family](const TPageCode& code) { return FamilyOf(code.Name) == family; };
        EXPECT_TRUE(std::ranges::any_of(pageCodes, inFamily)) << "no " << family << " names read from the page library";
    }

    for (const TPageCode& code : pageCodes) {
        const auto found = std::ranges::find(bridge::ProtocolCodes, code.Name, &bridge::TProtocolCode::Name);
        if (found == bridge::ProtocolCodes.end()) {
            ADD_FAILURE() << code.Name << " is missing";
        } else {
            EXPECT_EQ(found->Value, code.Value) << code.Name;
        }
    }
}

// A name of our own must not take a number the page library calls otherwise.
TEST(ProtocolTest, EveryNumberHasOneNameWithinItsFamily) {
    const std::vector<TPageCode> pageCodes = PageLibraryCodes();
    for (const bridge::TProtocolCode& code : bridge::ProtocolCodes) {
        EXPECT_NE(std::ranges::find(kFamilies, FamilyOf(code.Name)), std::end(kFamilies)) << code.Name;
        for (const TPageCode& pageCode : pageCodes) {
            if (FamilyOf(pageCode.Name) == FamilyOf(code.Name) && pageCode.Value == code.Value) {
                EXPECT_EQ(pageCode.Name, code.Name) << "both name " << code.Value;
            }
        }
    }
}

}  // namespace
