#include "support/PageFixture.h"

#include "json/Parser.h"
#include "services/system/CommandLine.h"
#include "services/system/SystemVersion.h"

#include <pwd.h>

namespace corvane::test {
namespace {

using platform::TUserDirectory;

class SystemQueriesTest : public PageFixture {
protected:
    ~SystemQueriesTest() override { services::SetCommandLine({}); }

    std::string Slot() const { return connector->BridgeObject().GetObjectMessage(); }
};

// ---- 264 special paths

class PathTest : public SystemQueriesTest {
protected:
    PathTest() {
        auto& folders = platform.Desktop().Directories;
        folders[TUserDirectory::AppData] = "/home/tester/.local/share";
        folders[TUserDirectory::Desktop] = "/home/tester/Schreibtisch";
        folders[TUserDirectory::Documents] = "/home/tester/Documents";
        folders[TUserDirectory::Downloads] = "/home/tester/Downloads";
        folders[TUserDirectory::Music] = "/home/tester/Music";
        folders[TUserDirectory::Pictures] = "/home/tester/Pictures";
        folders[TUserDirectory::Videos] = "/home/tester/Videos";
        services::SetCommandLine({"/opt/app/bin/corvane-demo.bin", "-showDebug"});
    }

    // After the fixture made its folder, which needs the real temporary folder.
    void SetUp() override {
        SystemQueriesTest::SetUp();
        environment.Set("HOME", "/home/tester");
        environment.Set("TMP", std::nullopt);
        environment.Set("TMPDIR", "/var/tmp/tester");
        environment.Set("TEMP", "/ignored");
    }

    // The "Path" answered for a request, checking that slot and message agree.
    std::string PathFor(const std::string& data) {
        const std::size_t before = Sent().size();
        Post(264, data);
        const std::vector<std::string> sent = Sent();
        EXPECT_EQ(sent.size(), before + 1);
        if (sent.size() != before + 1) return "<no answer>";
        EXPECT_EQ(sent.back(), Message(264, Slot()));
        return json::Parse(Slot())->find("Path")->text();
    }

    TEnvironment environment;
};

TEST_F(PathTest, EachTypeAnswersItsFolder) {
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "/home/tester/.local/share"},
        {2, "/opt/app/bin/"},
        {3, "/home/tester/Schreibtisch"},
        {4, "/home/tester/Documents"},
        {5, "/home/tester/Downloads"},
        {6, "/opt/app/bin/corvane-demo.bin"},
        {7, "/home/tester"},
        {8, "/home/tester/Music"},
        {9, "/home/tester/.local/share/corvane-demo"},
        {10, "/home/tester/Pictures"},
        {11, "/var/tmp/tester"},  // TMPDIR, as TMP is unset
        {12, "/home/tester/Videos"},
        {0, ""},
        {13, ""},
        {99, ""},
        {-1, ""},
    };
    for (const auto& [type, path] : cases) EXPECT_EQ(PathFor(R"({"PathType":)" + std::to_string(type) + "}"), path) << type;
}

TEST_F(PathTest, WithoutPathTypeNothingIsAnswered) {
    Post(264, R"({"Type":1})");
    Post(264, R"({"PathType":"one"})");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Slot(), Message(264, R"({"PathType":"one"})")) << "no answer was stored over the request";
}

TEST_F(PathTest, TemporaryFolderTakesTheFirstVariableThatIsSet) {
    environment.Set("TMP", "/scratch");
    EXPECT_EQ(PathFor(R"({"PathType":11})"), "/scratch");
    environment.Set("TMP", std::nullopt);
    environment.Set("TMPDIR", std::nullopt);
    EXPECT_EQ(PathFor(R"({"PathType":11})"), "/ignored");
    environment.Set("TEMP", std::nullopt);
    EXPECT_EQ(PathFor(R"({"PathType":11})"), "/tmp");
}

TEST_F(PathTest, EmptyHomeFallsBackToTheUserDatabase) {
    environment.Set("HOME", "");
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(PathFor(R"({"PathType":7})"), user->pw_dir);
}

TEST_F(PathTest, ProgramPathsFollowArgumentZero) {
    services::SetCommandLine({"corvane"});
    EXPECT_EQ(PathFor(R"({"PathType":2})"), "");
    EXPECT_EQ(PathFor(R"({"PathType":6})"), "corvane");
    EXPECT_EQ(PathFor(R"({"PathType":9})"), "/home/tester/.local/share/corvane");

    services::SetCommandLine({"./my.app.v2"});
    platform.Desktop().Directories[TUserDirectory::AppData] = "/data/";
    EXPECT_EQ(PathFor(R"({"PathType":2})"), "./");
    EXPECT_EQ(PathFor(R"({"PathType":9})"), "/data/my.app");
}

// ---- 269 the command line

TEST_F(SystemQueriesTest, ParametersWithoutArgumentsHoldOnlyTheProgram) {
    services::SetCommandLine({"/opt/app/corvane"});
    Post(269, "{}");
    EXPECT_EQ(Sent(), std::vector<std::string>{Message(269, R"({"ParamCount":0,"ParamStr":["/opt/app/corvane"]})")});
}

TEST_F(SystemQueriesTest, ParametersFollowTheProgramInOrder) {
    services::SetCommandLine({"/opt/app/corvane", "-showDebug", "r\xC3\xA9sum\xC3\xA9.txt", ""});
    Post(269, R"({"GUID":"g"})");
    EXPECT_EQ(Sent(), std::vector<std::string>{Message(
                          269, R"({"ParamCount":3,"ParamStr":["/opt/app/corvane","-showDebug","r\u00e9sum\u00e9.txt",""]})")});
}

// ---- 270 the system version

TEST_F(SystemQueriesTest, VersionIsTheRunningSystems) {
    Post(270, "{}");
    EXPECT_EQ(Sent(), std::vector<std::string>{Message(270, json::WriteAscii(services::OsVersionAnswer()))});
}

}  // namespace
}  // namespace corvane::test
