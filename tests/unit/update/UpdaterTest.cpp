#include "base/FileIo.h"
#include "bridge/Protocol.h"
#include "json/Parser.h"
#include "services/update/AppUpdate.h"
#include "services/update/PackageVerifier.h"
#include "services/update/UpdateHandlers.h"
#include "support/PageFixture.h"
#include "support/ZipFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using services::TDownloadResult;

constexpr const char* Base = "http://updates.example/app/";

// Answers from a table; completion reaches the main thread as with curl.
class FakeDownloader : public services::IDownloader {
public:
    explicit FakeDownloader(std::map<std::string, TDownloadResult>& answers) : FAnswers(answers) {}
    void Start(services::TDownloadRequest request, TProgress, TDone done) override {
        const auto found = FAnswers.find(request.URL);
        TDownloadResult result = found == FAnswers.end() ? TDownloadResult{404, {}, {}} : found->second;
        if (!services::IsSuccessStatus(result.Status)) result.Body.clear();
        platform::Application().PostToMainThread([done, result] { done(result); });
    }
    void Cancel() override {}

private:
    std::map<std::string, TDownloadResult>& FAnswers;
};

class UpdaterTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        fs::create_directories(dir / "app");
        fs::create_directories(dir / "tmp");
        services::TUpdateEnvironment environment;
        environment.ExecutablePath = PathOf("app/corvane-demo");
        environment.Folders = {PathOf("app"), PathOf("tmp"), PathOf("docs"), dir.string()};
        updater = std::make_unique<services::TZylWynAppUpdate>(std::make_unique<FakeDownloader>(answers),
                                                               std::move(environment));
        // As the main window wires it.
        updater->OnAppRestart = [this](bool& allow) {
            allow = false;
            connector->SendWebMessage(bridge::NM_UPDATE_INSTALL, json::Value::MakeObject());
        };
    }

    void Serve(const std::string& name, std::string body, int status = 200) {
        answers[Base + name] = TDownloadResult{status, std::move(body), {}};
    }

    void Send(int messageId, const std::string& extra = "") {
        const auto data = json::Parse(R"({"URL": ")" + std::string(Base) + R"(update.ini", "Enable": true)" + extra + "}");
        services::DoHandleAutoUpdate(*updater, *connector, messageId, *data);
        NextTurn();
    }

    std::string LogText() { return base::ReadWholeFile(PathOf("tmp/appupdate.log")); }

    void WriteFile(const std::string& name, const std::string& bytes) { std::ofstream(PathOf(name)) << bytes; }

    std::map<std::string, TDownloadResult> answers;
    std::unique_ptr<services::TZylWynAppUpdate> updater;
};

std::string CheckResult(bool result) { return Message(105, std::string(R"({"Result":)") + (result ? "true" : "false") + "}"); }

TEST_F(UpdaterTest, CheckAnswersByTheFirstRuleThatApplies) {
    WriteFile("app/data.bin", "Corvane");  // checksum -1693334600
    const std::pair<std::string, bool> cases[] = {
        {"[update_linux]\nlocalversion={APP}/data.bin\nnewchecksum=-1693334600\n", false},
        {"[update_linux]\nlocalversion={APP}/data.bin\nnewchecksum=17\n", true},
        {"[update_linux]\nnewversion=9.9\nlocalversion={APP}/data.bin\nnewchecksum=17\n", false},
        {"[update_linux]\nlocalversion={APP}/missing.bin\nnewchecksum=17\n", false},
        {"[update_macos]\nlocalversion={APP}/data.bin\nnewchecksum=17\n", false},
        {"[update_linux]\nlocalversion={APP}/data.bin\nnewfileversion=1.0\n", true},
        {"[update_linux]\nlocalversion={APP}/data.bin\nnewfileversion=x.1\n", false},
        {"not an ini file at all", false},
        {"[update_linux]\nlocalversion={APP}/data.bin\nnewchecksum=17\n\xff\xfe", false},
    };
    for (const auto& [control, result] : cases) {
        Serve("update.ini", control);
        TakeSent();
        Send(bridge::NM_UPDATE_CHECK);
        EXPECT_THAT(TakeSent(), testing::ElementsAre(CheckResult(result))) << control;
    }
    const std::string log = LogText();
    EXPECT_THAT(log, testing::HasSubstr(": Version check: Checksum compare of " + PathOf("app/data.bin") +
                                        ": -1693334600 with -1693334600\n"));
    EXPECT_THAT(log, testing::HasSubstr(": New checksum found: 17\n"));
    EXPECT_THAT(log, testing::HasSubstr(": File does not exists: " + PathOf("app/missing.bin") + "\n"));
    EXPECT_THAT(log, testing::HasSubstr(": Error: 'x' is not a valid integer value\n"));
    EXPECT_THAT(log, testing::HasSubstr(": Error: the control file is not UTF-8 text\n"));
}

TEST_F(UpdaterTest, ControlFileNotFoundAnswersFalseAndLogsWhy) {
    Send(bridge::NM_UPDATE_CHECK);
    EXPECT_THAT(TakeSent(), testing::ElementsAre(CheckResult(false)));
    EXPECT_THAT(LogText(), testing::HasSubstr(": Download status: 404\n"));
    EXPECT_THAT(LogText(), testing::HasSubstr(": File could not be downloaded. Exiting update process.\n"));
}

TEST_F(UpdaterTest, LogLinesCarryDateTimeAndGoWhereTheSettingsSay) {
    Send(bridge::NM_UPDATE_CHECK, R"(, "FileName": "{TMP}/logs/u.log")");
    EXPECT_FALSE(fs::exists(PathOf("tmp/appupdate.log")));
    const std::string log = base::ReadWholeFile(PathOf("tmp/logs/u.log"));
    EXPECT_TRUE(std::regex_search(log, std::regex(R"((^|\n)[^\n]+: ------------------------------\n)"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n[^\n]+ [^\n]+: ZylWynAppUpdate version: 1\.0\.0\.3\n)")));
    EXPECT_THAT(log, testing::HasSubstr(": Download: " + std::string(Base) + "update.ini - Save to: " +
                                        PathOf("tmp/update.ini") + "\n"));
}

// A control file whose one entry replaces app/data.bin and asks for a restart.
std::string InstallControl(const std::string& sha256) {
    return "[update_linux]\nlocalversion={APP}/data.bin\nnewchecksum=17\n"
           "[files_linux]\ncount=1\n"
           "[file1_linux]\nurl=" + std::string(Base) + "data.zip\nlocalversion=data.bin\nnewsize=-1\n"
           "appupdate=1\nparams=--updated\nsha256=" + sha256 + "\n";
}

TEST_F(UpdaterTest, InstalledPackageAsksThePageToRestart) {
    WriteFile("app/data.bin", "old");
    const std::string package = MakeZip({{"data.bin", "new"}});
    Serve("update.ini", InstallControl(services::Sha256Hex(package)));
    Serve("data.zip", package);
    Send(bridge::NM_UPDATE_INSTALL);

    EXPECT_THAT(TakeSent(), testing::ElementsAre(Message(106, "{}"), Message(1102, R"({"Installed":1,"Failed":0})")));
    EXPECT_EQ(base::ReadWholeFile(PathOf("app/data.bin")), "new");
    EXPECT_EQ(base::ReadWholeFile(PathOf("tmp/data_.bin")), "old");  // the backup, moved away
    EXPECT_FALSE(fs::exists(PathOf("app/data_.bin")));
    EXPECT_FALSE(fs::exists(PathOf("tmp/data.zip")));
    const std::string log = LogText();
    for (const std::string& expected : std::vector<std::string>{"Start ZylWynAppUpdate process", "Downloading update files...", "Applying updates...",
          "Rename " + PathOf("app/data.bin") + " to " + PathOf("app/data_.bin"),
          "Unzip " + PathOf("tmp/data.zip") + " to " + PathOf("app"), "Cleanup " + PathOf("app/data_.bin"),
          "Cleanup " + PathOf("tmp/data.zip"), std::string("User cancelled restart")})
        EXPECT_THAT(log, testing::HasSubstr(": " + expected + "\n"));
}

TEST_F(UpdaterTest, RefusedPackageChangesNothingAndAsksNoRestart) {
    WriteFile("app/data.bin", "old");
    Serve("update.ini", InstallControl(services::Sha256Hex("something else")));
    Serve("data.zip", MakeZip({{"data.bin", "tampered"}}));
    Send(bridge::NM_UPDATE_INSTALL);

    EXPECT_THAT(TakeSent(), testing::ElementsAre(Message(1102, R"({"Installed":0,"Failed":1})")));
    EXPECT_EQ(base::ReadWholeFile(PathOf("app/data.bin")), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "app"), {}), 1);
    EXPECT_FALSE(fs::exists(PathOf("tmp/data.zip")));
    EXPECT_THAT(LogText(), testing::HasSubstr("Package refused: " + PathOf("tmp/data.zip") +
                                              ": its SHA-256 digest does not match\n"));
    EXPECT_THAT(LogText(), testing::Not(testing::HasSubstr("User cancelled restart")));
}

TEST_F(UpdaterTest, NoNewerVersionStillReportsTheEndOfTheRun) {
    Serve("update.ini", "[update_linux]\nnewversion=2.0\n");
    Send(bridge::NM_UPDATE_INSTALL);
    EXPECT_THAT(TakeSent(), testing::ElementsAre(Message(1102, R"({"Installed":0,"Failed":0})")));
}

TEST_F(UpdaterTest, MessageWithoutUrlDoesNothing) {
    services::DoHandleAutoUpdate(*updater, *connector, bridge::NM_UPDATE_CHECK, *json::Parse(R"({"Enable": true})"));
    NextTurn();
    EXPECT_THAT(TakeSent(), testing::IsEmpty());
    EXPECT_FALSE(fs::exists(PathOf("tmp/appupdate.log")));
}

// Waits for a file a started process writes.
bool AppearsWithin(const std::string& path, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path) && fs::file_size(path) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(UpdaterTest, RestartStartsTheExecutableAgainAndEndsThisOne) {
    // The new executable as extraction leaves it: not executable yet.
    WriteFile("app/corvane-demo", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$0.ran\"\necho >> \"$0.ran\"\n");
    fs::permissions(PathOf("app/corvane-demo"), fs::perms::owner_read | fs::perms::owner_write);
    services::DoHandleAutoUpdate(*updater, *connector, bridge::NM_UPDATE_RESTART, json::Value::MakeObject());

    EXPECT_TRUE(platform.App().Terminated());
    ASSERT_TRUE(AppearsWithin(PathOf("app/corvane-demo.ran"), std::chrono::seconds(30)));
    EXPECT_EQ(base::ReadWholeFile(PathOf("app/corvane-demo.ran")), "\n");
    struct stat status;
    ASSERT_EQ(::stat(PathOf("app/corvane-demo").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u);
}

TEST_F(UpdaterTest, RestartParamsBecomeArguments) {
    WriteFile("app/corvane-demo", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$0.ran\"\n");
    updater->RestartApplication("--mode 'two words' x\\ y");
    ASSERT_TRUE(AppearsWithin(PathOf("app/corvane-demo.ran"), std::chrono::seconds(30)));
    EXPECT_EQ(base::ReadWholeFile(PathOf("app/corvane-demo.ran")), "[--mode]\n[two words]\n[x y]\n");
}

}  // namespace
}  // namespace corvane::test
