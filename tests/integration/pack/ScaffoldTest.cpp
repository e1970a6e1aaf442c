/*
 * Runs the built pack tool as a separate process to check what --init writes. The tests pack and
 * reopen the new application, type-check its page, and try --init on different kinds of target
 * folder. Each test works in its own temporary folder, which the fixture creates before and
 * removes after it.
 */
#include "PackageCheck.h"
#include "PackedFile.h"
#include "ToolRun.h"

#include "package/WebResourceArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace corvane::pack::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const std::string Pack = CORVANE_PACK_PATH;

// Members are public because the case table passes the fixture to lambdas as a const
// ScaffoldTest&. A test body is a member of a derived class and could not reach protected members
// through such a reference.
class ScaffoldTest : public testing::Test {
public:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time in separate folders.
        FRoot = fs::temp_directory_path() /
                ("corvane-init-test-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers of an earlier run are cleared first.
        fs::remove_all(FRoot);
        fs::create_directories(FRoot);
    }
    void TearDown() override { fs::remove_all(FRoot); }

    std::string PathOf(const std::string& relative) const { return (FRoot / relative).string(); }
    // The parent folder must exist already, since ofstream creates files but not folders.
    void Write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(FRoot / relative, std::ios::binary) << bytes;
    }

    fs::path FRoot;
};

TEST_F(ScaffoldTest, ANewApplicationPacksAndStarts) {
    // No --name is given, so the name "hello" expected further down has to come from the folder.
    const TToolRun init = RunTool(Pack, {"--init", PathOf("hello")});
    ASSERT_EQ(init.ExitCode, 0) << init.Err;
    EXPECT_THAT(init.Out, HasSubstr("corvane-dev " + PathOf("hello")));

    // The packed tool's own program data holds the marker, as the host's does.
    const TToolRun pack = RunTool(Pack, {PathOf("hello"), "-o", PathOf("hello-app"), "--host", Pack});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    const auto packed = SplitPackedFile(ReadWholeFile(PathOf("hello-app")));
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(packed.has_value());
    const auto archive = package::TWebResourceArchive::Open(std::make_shared<const std::string>(packed->Archive));
    ASSERT_NE(archive, nullptr);
    EXPECT_NO_THROW(CheckPackage(*archive, "hello"));

    // The page library is the one the tool was built with, and the page uses it.
    EXPECT_EQ(archive->Read("corvane.js"), ReadWholeFile(CORVANE_PAGE_DIR "/corvane.js"));
    EXPECT_EQ(archive->Read("corvane.d.ts"), ReadWholeFile(CORVANE_PAGE_DIR "/corvane.d.ts"));
    EXPECT_THAT(*archive->Read("index.html"), HasSubstr("<script src=\"corvane.js\"></script>"));
    EXPECT_THAT(*archive->Read("Zyl.Web.Corvane.Resource.json"), HasSubstr("\"Name\": \"hello\""));
}

TEST_F(ScaffoldTest, EditorsTypeCheckThePageAgainstTheLibrary) {
    // The name holds angle brackets to show that it is escaped when it goes into the HTML title.
    ASSERT_EQ(RunTool(Pack, {"--init", PathOf("typed"), "--name", "Typed <App>"}).ExitCode, 0);
    EXPECT_THAT(ReadWholeFile(PathOf("typed/index.html")), HasSubstr("<title>Typed &lt;App&gt;</title>"));

    // The untouched project must pass first; only then does the later failure point to the added
    // file.
    const TToolRun clean = RunTool(CORVANE_TSC_PATH, {"-p", PathOf("typed/jsconfig.json")});
    EXPECT_EQ(clean.ExitCode, 0) << clean.Out << clean.Err;
    // The number 42 is a deliberate type error in a call to the page library.
    Write("typed/more.js", "// @ts-check\nCorvane.shell.osVersion(42);\n");
    const TToolRun wrong = RunTool(CORVANE_TSC_PATH, {"-p", PathOf("typed/jsconfig.json")});
    EXPECT_NE(wrong.ExitCode, 0);
    // tsc reports its errors on standard output, so the file name is looked for in Out, not Err.
    EXPECT_THAT(wrong.Out, HasSubstr("more.js"));
}

TEST_F(ScaffoldTest, WritesOnlyIntoAnEmptyFolderUnlessForced) {
    struct TCase {
        std::string Name;
        std::function<void(const ScaffoldTest&)> Prepare;
        std::vector<std::string> Options;
        int ExitCode;
        std::string Message;
    };
    const auto notes = [](const ScaffoldTest& test) {
        fs::create_directories(test.FRoot / "app");
        test.Write("app/notes.txt", "mine");
    };
    // Prepare sets up the target, Options follow the folder on the command line. An empty Message
    // matches any error output, so the successful cases check only the exit code and the files.
    const TCase cases[] = {
        {"missing folder", [](const ScaffoldTest&) {}, {}, 0, ""},
        {"empty folder", [](const ScaffoldTest& test) { fs::create_directories(test.FRoot / "app"); }, {}, 0, ""},
        {"folder with a file", notes, {}, 1, "app is not empty; choose a new folder, or add --force"},
        {"folder with a file, forced", notes, {"--force"}, 0, ""},
        {"a file", [](const ScaffoldTest& test) { test.Write("app", "x"); }, {"--force"}, 1,
         "app exists and is not a folder."},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Every case uses the same path, so the folder or plain file left by the previous one must
        // go first.
        fs::remove_all(FRoot / "app");
        test.Prepare(*this);
        std::vector<std::string> arguments{"--init", PathOf("app")};
        arguments.insert(arguments.end(), test.Options.begin(), test.Options.end());
        const TToolRun run = RunTool(Pack, arguments);
        EXPECT_EQ(run.ExitCode, test.ExitCode) << run.Err;
        EXPECT_THAT(run.Err, HasSubstr(test.Message));
        // When app is a plain file, exists returns false for a path below it and does not throw.
        EXPECT_EQ(fs::exists(FRoot / "app/index.html"), test.ExitCode == 0);
        // Covers the refused and the forced run alike: --force may add files but must leave this
        // one as it was.
        if (fs::exists(FRoot / "app/notes.txt")) {
            EXPECT_EQ(ReadWholeFile(PathOf("app/notes.txt")), "mine");
        }
    }
}

}  // namespace
}  // namespace corvane::pack::test
