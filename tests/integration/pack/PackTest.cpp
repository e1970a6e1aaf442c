#include "PackedFile.h"
#include "ToolRun.h"

#include "services/update/PackageVerifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::pack::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const std::string Pack = CORVANE_PACK_PATH;
const std::string Manifest = "Zyl.Web.Corvane.Resource.json";

// A folder of web files beside a stand-in host; removed afterwards.
class PackTest : public testing::Test {
public:
    void SetUp() override {
        FRoot = fs::temp_directory_path() /
                ("corvane-pack-test-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FRoot);
        // The stand-in host holds the marker in its program data, as the real one does.
        Write("host", ReadWholeFile(Pack));
        Write("web/" + Manifest,
              R"({"MainForm": "Unit4.TForm4.json", "ProjectHTML": "index.html", "DebugMode": "enabled"})");
        Write("web/Unit4.TForm4.json", R"({"Width": 800})");
        Write("web/index.html", "<html><script src=js/app.js></script></html>");
        Write("web/js/app.js", "ReceiveMessageFromCorvane = () => {};");
        Write("web/img/deep/logo.png", std::string("\x89PNG\0\x01\x02", 7) + std::string(5000, 'z'));
        Write("web/\xC3\x9C" "ber.txt", "umlaut");
        Write("web/empty.txt", "");
        fs::create_directories(FRoot / "web/empty-folder");
        fs::create_symlink("index.html", FRoot / "web/link-to-index");
    }
    void TearDown() override { fs::remove_all(FRoot); }

    void Write(const std::string& relative, const std::string& bytes) {
        const fs::path path = FRoot / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string PathOf(const std::string& relative) const { return (FRoot / relative).string(); }

protected:
    TToolRun PackWeb(const std::string& out = "out/app") {
        fs::create_directories((FRoot / out).parent_path());
        return RunTool(Pack, {PathOf("web"), "-o", PathOf(out), "--host", PathOf("host")});
    }

    fs::path FRoot;
};

std::vector<std::string> NamesOf(const std::vector<TPackedFile::TEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.Name);
    }
    return names;
}

TEST_F(PackTest, AppendsTheFolderBehindTheHost) {
    const TToolRun run = PackWeb();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    const auto packed = SplitPackedFile(ReadWholeFile(PathOf("out/app")));
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ(packed->Host, ReadWholeFile(PathOf("host")));
    EXPECT_EQ(packed->Trailer, "");

    const auto entries = packed->Entries();
    ASSERT_TRUE(entries.has_value());
    // Regular files only (the symbolic link follows its file), sorted by name,
    // relative with "/" and no folder entries.
    EXPECT_EQ(NamesOf(*entries),
              (std::vector<std::string>{"Unit4.TForm4.json", Manifest, "empty.txt", "img/deep/logo.png",
                                        "index.html", "js/app.js", "link-to-index", "\xC3\x9C" "ber.txt"}));
    for (const auto& entry : *entries) {
        EXPECT_TRUE(entry.Deflated) << entry.Name;
        EXPECT_EQ(entry.Content, ReadWholeFile(PathOf("web/" + entry.Name))) << entry.Name;
    }

    struct stat info {};
    ASSERT_EQ(stat(PathOf("out/app").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    // The temporary file was renamed into place, nothing else is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(FRoot / "out"), fs::directory_iterator()), 1);
}

TEST_F(PackTest, ReplacesAnExistingOutputAndListsItsEntries) {
    Write("out/app", "an older build");
    ASSERT_EQ(PackWeb().ExitCode, 0);

    const TToolRun list = RunTool(Pack, {"--list", PathOf("out/app")});
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    const auto entries = SplitPackedFile(ReadWholeFile(PathOf("out/app")))->Entries();
    ASSERT_TRUE(entries.has_value());
    std::string expected;
    for (const auto& name : NamesOf(*entries)) {
        expected += name + "\n";
    }
    EXPECT_EQ(list.Out, expected);
}

TEST_F(PackTest, PackingAPackagedHostUsesTheNewPayload) {
    ASSERT_EQ(PackWeb().ExitCode, 0);
    Write("web/index.html", "second build");
    ASSERT_EQ(RunTool(Pack, {PathOf("web"), "-o", PathOf("out/again"), "--host", PathOf("out/app")}).ExitCode, 0);
    const auto entries = SplitPackedFile(ReadWholeFile(PathOf("out/again")))->Entries();
    ASSERT_TRUE(entries.has_value());
    const auto index = std::find_if(entries->begin(), entries->end(),
                                    [](const auto& entry) { return entry.Name == "index.html"; });
    ASSERT_NE(index, entries->end());
    EXPECT_EQ(index->Content, "second build");
}

TEST_F(PackTest, LooksUpManifestNamesAsTheHostDoes) {
    Write("web/" + Manifest, R"({"MainForm": "unit4.tform4.JSON", "ProjectHTML": "INDEX.html"})");
    const TToolRun run = PackWeb();
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

struct TMissingCase {
    const char* Name;
    std::function<void(PackTest&)> Break;
    std::string Message;

    friend void PrintTo(const TMissingCase& c, std::ostream* os) { *os << c.Name; }
};

class PackRefuses : public PackTest, public testing::WithParamInterface<TMissingCase> {};

TEST_P(PackRefuses, WithOneMessageNamingWhatIsMissing) {
    GetParam().Break(*this);
    const TToolRun run = PackWeb();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_THAT(run.Err, HasSubstr(GetParam().Message));
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    EXPECT_FALSE(fs::exists(FRoot / "out/app"));
    EXPECT_TRUE(fs::is_empty(FRoot / "out"));
}

void RemoveFile(PackTest& test, const std::string& relative) {
    fs::remove(test.PathOf(relative));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PackRefuses,
    testing::Values(
        TMissingCase{"NoManifest", [](PackTest& t) { RemoveFile(t, "web/" + Manifest); },
                     "Missing \"Zyl.Web.Corvane.Resource.json\" in "},
        TMissingCase{"ManifestNotJson", [](PackTest& t) { t.Write("web/" + Manifest, "{\"MainForm\": "); },
                     "is not a JSON object."},
        TMissingCase{"ManifestNotAnObject", [](PackTest& t) { t.Write("web/" + Manifest, "[\"MainForm\"]"); },
                     "is not a JSON object."},
        TMissingCase{"NoMainFormKey",
                     [](PackTest& t) { t.Write("web/" + Manifest, R"({"ProjectHTML": "index.html"})"); },
                     "has no \"MainForm\"."},
        TMissingCase{"NoMainFormEntry", [](PackTest& t) { RemoveFile(t, "web/Unit4.TForm4.json"); },
                     "Missing \"Unit4.TForm4.json\""},
        TMissingCase{"MainFormNotAnObject", [](PackTest& t) { t.Write("web/Unit4.TForm4.json", "[800]"); },
                     "(named by \"MainForm\") is not a JSON object"},
        TMissingCase{"NoProjectHtmlKey",
                     [](PackTest& t) { t.Write("web/" + Manifest, R"({"MainForm": "Unit4.TForm4.json"})"); },
                     "has no \"ProjectHTML\"."},
        TMissingCase{"NoStartPage", [](PackTest& t) { RemoveFile(t, "web/index.html"); },
                     "Missing \"index.html\""},
        TMissingCase{"NoHost", [](PackTest& t) { RemoveFile(t, "host"); }, "host not found"}),
    [](const testing::TestParamInfo<TMissingCase>& info) { return info.param.Name; });

TEST_F(PackTest, ListFailsOnAFileWithoutPayload) {
    const TToolRun run = RunTool(Pack, {"--list", PathOf("web/index.html")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_THAT(run.Err, HasSubstr("index.html holds no web-resource payload."));
}

TEST(PackUsage, HelpSucceedsAndBadCommandLinesFail) {
    const TToolRun help = RunTool(Pack, {"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_THAT(help.Out, HasSubstr("Usage: corvane-pack DIR -o OUT [--host PATH]"));

    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"web"}, {"web", "-o"}, {"web", "-o", "a", "-o", "b"}, {"--bogus"}, {"--list", "a", "web"}}) {
        const TToolRun run = RunTool(Pack, arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_THAT(run.Err, HasSubstr("Usage: corvane-pack"));
    }
}

}  // namespace
}  // namespace corvane::pack::test

namespace corvane::pack::test {
namespace {

TEST_F(PackTest, SignsUpdatesWithAKeyPairOfItsOwn) {
    const TToolRun keyGen = RunTool(Pack, {"--keygen", PathOf("release")});
    ASSERT_EQ(keyGen.ExitCode, 0) << keyGen.Err;
    const std::string publicKey = ReadWholeFile(PathOf("release.pub"));
    EXPECT_EQ(keyGen.Out, "\"UpdatePublicKey\": \"" + publicKey.substr(0, publicKey.size() - 1) + "\"\n");
    EXPECT_EQ(fs::status(PathOf("release.key")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // An existing key is kept.
    EXPECT_NE(RunTool(Pack, {"--keygen", PathOf("release")}).ExitCode, 0);

    Write("update.zip", "package bytes");
    const TToolRun sign = RunTool(Pack, {"--sign", PathOf("release.key"), PathOf("update.zip")});
    ASSERT_EQ(sign.ExitCode, 0) << sign.Err;
    const std::string signature = ReadWholeFile(PathOf("update.zip.sig"));
    EXPECT_TRUE(services::VerifyEd25519("package bytes", signature, publicKey));
    EXPECT_FALSE(services::VerifyEd25519("package bytez", signature, publicKey));
}

}  // namespace
}  // namespace corvane::pack::test
