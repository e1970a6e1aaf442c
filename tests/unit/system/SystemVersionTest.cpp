#include "json/Writer.h"
#include "services/system/SystemPaths.h"
#include "services/system/SystemVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::test {
namespace {

struct TVersionCase {
    const char* Name;
    const char* OsRelease;
    const char* Machine;
    const char* Answer;
};
void PrintTo(const TVersionCase& c, std::ostream* os) { *os << c.Name; }

class OsVersionTest : public testing::TestWithParam<TVersionCase> {};

TEST_P(OsVersionTest, ReadsNameVersionAndMachine) {
    EXPECT_EQ(json::WriteAscii(services::OsVersionAnswer(GetParam().OsRelease, GetParam().Machine)),
              GetParam().Answer);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, OsVersionTest,
    testing::Values(
        TVersionCase{"Debian",
                     "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                     "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n",
                     "x86_64",
                     R"j({"Name":"Debian GNU/Linux","ToString":"Debian GNU/Linux (Version 12.0.0)","Platform":3,)j"
                     R"j("Architecture":5,"Build":0,"Major":12,"Minor":0})j"},
        TVersionCase{"UbuntuOnArm64", "NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\n", "aarch64",
                     R"j({"Name":"Ubuntu","ToString":"Ubuntu (Version 22.4.0)","Platform":3,)j"
                     R"j("Architecture":7,"Build":0,"Major":22,"Minor":4})j"},
        TVersionCase{"UnquotedThreeParts", "NAME=Alpine Linux\nVERSION_ID=3.19.1\n", "armv7l",
                     R"j({"Name":"Alpine Linux","ToString":"Alpine Linux (Version 3.19.1)","Platform":3,)j"
                     R"j("Architecture":6,"Build":0,"Major":3,"Minor":19})j"},
        TVersionCase{"RollingWithoutVersion", "NAME=\"Arch Linux\"\nBUILD_ID=rolling\n", "i686",
                     R"j({"Name":"Arch Linux","ToString":"Arch Linux (Version 0.0.0)","Platform":3,)j"
                     R"j("Architecture":4,"Build":0,"Major":0,"Minor":0})j"},
        TVersionCase{"NumericBuildAndQuotes", "NAME='My \"OS\"'\nVERSION_ID=1.2rc\nBUILD_ID=\"20240115\"\n", "arm64",
                     R"j({"Name":"My \"OS\"","ToString":"My \"OS\" (Version 1.2.0)","Platform":3,)j"
                     R"j("Architecture":7,"Build":20240115,"Major":1,"Minor":2})j"},
        TVersionCase{"EscapesInDoubleQuotes", "NAME=\"Say \\\"hi\\\" \\$now\"\n", "i386",
                     R"j({"Name":"Say \"hi\" $now","ToString":"Say \"hi\" $now (Version 0.0.0)","Platform":3,)j"
                     R"j("Architecture":4,"Build":0,"Major":0,"Minor":0})j"},
        TVersionCase{"NothingReadableOnUnknownMachine", "", "riscv64",
                     R"j({"Name":"Linux","ToString":"Linux (Version 0.0.0)","Platform":3,"Build":0,"Major":0,"Minor":0})j"},
        TVersionCase{"EmptyName", "NAME=\nVERSION_ID=7\n", "x86_64",
                     R"j({"Name":"Linux","ToString":"Linux (Version 7.0.0)","Platform":3,)j"
                     R"j("Architecture":5,"Build":0,"Major":7,"Minor":0})j"}),
    [](const auto& info) { return info.param.Name; });

TEST(JoinPathTest, KeepsOneSlashAndAnAbsoluteSecondPart) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a", "/b", "/b"}, {"", "b", "/b"}, {"/a", "", "/a/"},
    };
    for (const auto& [first, second, joined] : cases)
        EXPECT_EQ(services::JoinPath(first, second), joined) << first << " + " << second;
}

}  // namespace
}  // namespace corvane::test
