/*
 * Runs corvane-pack as a separate process on a small web folder and checks what it writes, prints
 * and refuses. PackTest builds the input in SetUp; a test changes it through Write, runs the tool
 * through PackWeb or PackDeb, and reads the result back with SplitPackedFile, dpkg-deb or
 * GdkPixbuf. DebTest adds Debian packaging on top of the same folder. The two parameterised suites
 * each spoil one thing and expect exit code 1, a single line of error text and an empty output
 * folder.
 */
#include "PackedFile.h"
#include "ToolRun.h"

#include "services/update/PackageVerifier.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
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
using testing::AllOf;
using testing::HasSubstr;

const std::string Pack = CORVANE_PACK_PATH;
const std::string Manifest = "Zyl.Web.Corvane.Resource.json";

// A folder of web files beside a stand-in host; removed afterwards.
class PackTest : public testing::Test {
public:
    // Lays out a folder that packs without error, so that a refusal in a later test comes from the
    // one thing that test changed. The process number and test name in the path keep parallel runs
    // apart.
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
        // The explicit length of 7 keeps the zero byte, at which a plain C string would end. The
        // content thus shows that files are handled as bytes, not text.
        Write("web/img/deep/logo.png", std::string("\x89PNG\0\x01\x02", 7) + std::string(5000, 'z'));
        // The literal is split because "b" and "e" are hex digits and would otherwise be read as
        // part of the \x9C escape.
        Write("web/\xC3\x9C" "ber.txt", "umlaut");
        Write("web/empty.txt", "");
        // An empty folder must leave no trace in the payload.
        fs::create_directories(FRoot / "web/empty-folder");
        fs::create_symlink("index.html", FRoot / "web/link-to-index");
    }
    void TearDown() override { fs::remove_all(FRoot); }

    // Creates missing parent folders and replaces a file that exists, so tests also use it to
    // overwrite what SetUp wrote. It is public because the Break functions call it from outside
    // the class.
    void Write(const std::string& relative, const std::string& bytes) {
        const fs::path path = FRoot / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string PathOf(const std::string& relative) const { return (FRoot / relative).string(); }

protected:
    // Creates the output's folder up front: the tool gets a place to write, and after a refusal
    // the folder exists and can be checked for being empty.
    TToolRun PackWeb(const std::string& out = "out/app") {
        fs::create_directories((FRoot / out).parent_path());
        return RunTool(Pack, {PathOf("web"), "-o", PathOf(out), "--host", PathOf("host")});
    }

    fs::path FRoot;
};

// Keeps the payload's order, so comparing the names also checks the sorting.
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
    // The host's bytes must come through unchanged, with the payload only added behind them.
    EXPECT_EQ(packed->Host, ReadWholeFile(PathOf("host")));
    EXPECT_EQ(packed->Trailer, "");

    // Names sort by byte value: "U" (0x55) and "Z" (0x5A) come before "e" (0x65), and the umlaut's
    // first byte, 0xC3, comes last.
    const auto entries = packed->Entries();
    ASSERT_TRUE(entries.has_value());
    // Regular files only (the symbolic link follows its file), sorted by name,
    // relative with "/" and no folder entries.
    EXPECT_EQ(NamesOf(*entries),
              (std::vector<std::string>{"Unit4.TForm4.json", Manifest, "empty.txt", "img/deep/logo.png",
                                        "index.html", "js/app.js", "link-to-index", "\xC3\x9C" "ber.txt"}));
    // This holds for the empty file too. For the link, both sides are the content of index.html,
    // since reading it follows the link.
    for (const auto& entry : *entries) {
        EXPECT_TRUE(entry.Deflated) << entry.Name;
        EXPECT_EQ(entry.Content, ReadWholeFile(PathOf("web/" + entry.Name))) << entry.Name;
    }

    struct stat info {};
    ASSERT_EQ(stat(PathOf("out/app").c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits along with set-user-ID,
    // set-group-ID and sticky. The host was written by Write without execute permission, so 0755
    // has to come from the tool.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    // The temporary file was renamed into place, nothing else is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(FRoot / "out"), fs::directory_iterator()), 1);
}

TEST_F(PackTest, ReplacesAnExistingOutputAndListsItsEntries) {
    // The output already exists with other content, which the tool must replace rather than refuse
    // or append to.
    Write("out/app", "an older build");
    ASSERT_EQ(PackWeb().ExitCode, 0);

    const TToolRun list = RunTool(Pack, {"--list", PathOf("out/app")});
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    const auto entries = SplitPackedFile(ReadWholeFile(PathOf("out/app")))->Entries();
    ASSERT_TRUE(entries.has_value());
    // One name per line, in the order the payload holds them.
    std::string expected;
    for (const auto& name : NamesOf(*entries)) {
        expected += name + "\n";
    }
    EXPECT_EQ(list.Out, expected);
}

TEST_F(PackTest, PackingAPackagedHostUsesTheNewPayload) {
    ASSERT_EQ(PackWeb().ExitCode, 0);
    Write("web/index.html", "second build");
    // The host passed here already carries the first build's payload. Reading out/again must find
    // "second build", not the older index.html that came with the host.
    ASSERT_EQ(RunTool(Pack, {PathOf("web"), "-o", PathOf("out/again"), "--host", PathOf("out/app")}).ExitCode, 0);
    const auto entries = SplitPackedFile(ReadWholeFile(PathOf("out/again")))->Entries();
    ASSERT_TRUE(entries.has_value());
    const auto index = std::find_if(entries->begin(), entries->end(),
                                    [](const auto& entry) { return entry.Name == "index.html"; });
    ASSERT_NE(index, entries->end());
    EXPECT_EQ(index->Content, "second build");
}

TEST_F(PackTest, LooksUpManifestNamesAsTheHostDoes) {
    // Both names differ from the files only in case: "unit4.tform4.JSON" has to find
    // Unit4.TForm4.json, and "INDEX.html" has to find index.html.
    Write("web/" + Manifest, R"({"MainForm": "unit4.tform4.JSON", "ProjectHTML": "INDEX.html"})");
    const TToolRun run = PackWeb();
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

// One way to spoil the folder. Break runs after SetUp and before the tool; Message is a part of
// the error text that must appear.
struct TMissingCase {
    const char* Name;
    std::function<void(PackTest&)> Break;
    std::string Message;

    // GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const TMissingCase& c, std::ostream* os) { *os << c.Name; }
};

class PackRefuses : public PackTest, public testing::WithParamInterface<TMissingCase> {};

TEST_P(PackRefuses, WithOneMessageNamingWhatIsMissing) {
    GetParam().Break(*this);
    const TToolRun run = PackWeb();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_THAT(run.Err, HasSubstr(GetParam().Message));
    // Exactly one newline means exactly one message: the tool stops at the first problem and adds
    // no usage text.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    EXPECT_FALSE(fs::exists(FRoot / "out/app"));
    // Stricter than the line before: a temporary file left behind would fail here as well.
    EXPECT_TRUE(fs::is_empty(FRoot / "out"));
}

// Goes through the public PathOf because FRoot is protected and the cases hold only a PackTest
// reference.
void RemoveFile(PackTest& test, const std::string& relative) {
    fs::remove(test.PathOf(relative));
}

// The cases follow the chain of what packing needs: a manifest that exists and is a JSON object,
// each key in it, the file that key names, and finally the host. Broken JSON and a valid array
// share one message. The last argument turns each Name into the end of the test's name, so it may
// hold only letters, digits and underscores and must be unique.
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

    // In order: no arguments, no -o, -o without a value, -o given twice, an unknown option, and
    // one argument too many for --list. Usage goes to standard output when asked for and to the
    // error output when the command line is wrong.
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
    // The key file ends with a newline, which is cut off here. The tool prints the key as a JSON
    // member, ready to go into a manifest.
    EXPECT_EQ(keyGen.Out, "\"UpdatePublicKey\": \"" + publicKey.substr(0, publicKey.size() - 1) + "\"\n");
    // Compared for equality, so any right for the group or others on the private key fails the
    // test.
    EXPECT_EQ(fs::status(PathOf("release.key")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // An existing key is kept.
    EXPECT_NE(RunTool(Pack, {"--keygen", PathOf("release")}).ExitCode, 0);

    Write("update.zip", "package bytes");
    const TToolRun sign = RunTool(Pack, {"--sign", PathOf("release.key"), PathOf("update.zip")});
    ASSERT_EQ(sign.ExitCode, 0) << sign.Err;
    // The signature is written beside the package, under its name plus ".sig".
    const std::string signature = ReadWholeFile(PathOf("update.zip.sig"));
    EXPECT_TRUE(services::VerifyEd25519("package bytes", signature, publicKey));
    // One changed letter, "bytez" for "bytes", must make the same signature fail.
    EXPECT_FALSE(services::VerifyEd25519("package bytez", signature, publicKey));
}

}  // namespace
}  // namespace corvane::pack::test

namespace corvane::pack::test {
namespace {

// Debian packages from the test folder, with the stand-in host.
class DebTest : public PackTest {
protected:
    // The base goes first because it deletes and rebuilds FRoot. The output folder is made here
    // since PackDeb, unlike PackWeb, does not create it.
    void SetUp() override {
        PackTest::SetUp();
        fs::create_directories(FRoot / "out");
    }

    TToolRun PackDeb() {
        // Without the maintainer of whoever runs the test.
        return RunTool("env", {"-u", "DEBEMAIL", "-u", "EMAIL", "-u", "DEBFULLNAME", Pack, PathOf("web"), "--deb",
                               PathOf("out/app.deb"), "--host", PathOf("host")});
    }

    // The package's files, unpacked below "unpacked".
    void Unpack() {
        // A failed ASSERT returns from this helper only; the calling test goes on and then fails
        // on the files it misses.
        ASSERT_EQ(RunTool("dpkg-deb", {"-x", PathOf("out/app.deb"), PathOf("unpacked")}).ExitCode, 0);
    }

    // Replaces the manifest, keeping the two required keys. The text is appended right after the
    // last member, so it has to begin with a comma, as in `, "Version": "1.0"`.
    void SetManifestKeys(const std::string& keys) {
        Write("web/" + Manifest, R"({"MainForm": "Unit4.TForm4.json", "ProjectHTML": "index.html")" + keys + "}");
    }
};

// The input folder is called "web", and every default comes from that: the package and program
// name, the maintainer and the id local.corvane.web.
TEST_F(DebTest, TakesItsNamesFromTheFolderWhenTheManifestHasNone) {
    const TToolRun run = PackDeb();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(RunTool("dpkg-deb", {"--field", PathOf("out/app.deb"), "Package", "Version", "Maintainer"}).Out,
              "Package: web\nVersion: 1.0.0\nMaintainer: web maintainers <web@corvane.local>\n");
    Unpack();
    // Compares the whole file, so it also proves that no Icon or Comment line is written when the
    // manifest names none.
    EXPECT_EQ(ReadWholeFile(PathOf("unpacked/usr/share/applications/local.corvane.web.desktop")),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=web\nExec=web\nTerminal=false\n"
              "Categories=Utility;\nStartupWMClass=web\n");
    EXPECT_TRUE(fs::exists(PathOf("unpacked/usr/bin/web")));
    EXPECT_FALSE(fs::exists(PathOf("unpacked/usr/share/icons")));
}

TEST_F(DebTest, CentresABitmapIconOnSquaresOfEachSize) {
    // Twice as wide as high and without an alpha channel, so a square icon needs clear space above
    // and below that the tool has to add.
    g_autoptr(GdkPixbuf) wide = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 20);
    gdk_pixbuf_fill(wide, 0xff0000ff);
    ASSERT_TRUE(gdk_pixbuf_save(wide, PathOf("web/logo.png").c_str(), "png", nullptr, nullptr));
    // In JSON the two backslashes mean one, so the name is Notes\Plus; the desktop entry has to
    // escape it again. The package name comes from the id's last element, Quick_Notes, in lower
    // case with a hyphen for the underscore, while file names keep the id as it is.
    SetManifestKeys(R"(, "Name": "Notes\\Plus", "Id": "com.example.Quick_Notes", "Icon": "logo.png",
                      "Categories": ["Office", "TextEditor"], "Version": "2.1-3")");
    const TToolRun run = PackDeb();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    Unpack();
    EXPECT_THAT(ReadWholeFile(PathOf("unpacked/usr/share/applications/com.example.Quick_Notes.desktop")),
                AllOf(HasSubstr("\nName=Notes\\\\Plus\n"), HasSubstr("\nExec=quick-notes\n"),
                      HasSubstr("\nIcon=com.example.Quick_Notes\n"), HasSubstr("\nCategories=Office;TextEditor;\n")));
    // Version 2.1-3 has a Debian revision, and for such packages the Debian changelog is called
    // changelog.Debian.gz rather than changelog.gz.
    EXPECT_TRUE(fs::exists(PathOf("unpacked/usr/share/doc/quick-notes/changelog.Debian.gz")));
    EXPECT_FALSE(fs::exists(PathOf("unpacked/usr/share/icons/hicolor/scalable")));
    for (int size : {48, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        g_autoptr(GdkPixbuf) icon = gdk_pixbuf_new_from_file(
            PathOf("unpacked/usr/share/icons/hicolor/" + folder + "/apps/com.example.Quick_Notes.png").c_str(),
            nullptr);
        ASSERT_NE(icon, nullptr) << folder;
        EXPECT_EQ(gdk_pixbuf_get_width(icon), size);
        EXPECT_EQ(gdk_pixbuf_get_height(icon), size);
        // Clear above the picture, opaque red in its middle.
        const guchar* pixels = gdk_pixbuf_read_pixels(icon);
        // Rows may be padded, so moving down a row takes the stride, not the width times four.
        const int stride = gdk_pixbuf_get_rowstride(icon);
        EXPECT_EQ(pixels[3], 0) << folder;
        // For size 48 this is row 24, column 24: 24 strides plus 24 * 4 = 96 bytes, at four bytes
        // per pixel.
        const guchar* middle = pixels + (size / 2) * stride + (size / 2) * 4;
        // The length of 4 is needed because the expected red pixel contains zero bytes.
        EXPECT_EQ(std::string(middle, middle + 4), std::string("\xff\0\0\xff", 4)) << folder;
    }
}

// One bad manifest key: Keys is passed to SetManifestKeys and so starts with a comma, and Message
// is a part of the expected error.
struct TKeyCase {
    const char* Name;
    std::string Keys;
    std::string Message;

    friend void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.Name; }
};

class DebRefuses : public DebTest, public testing::WithParamInterface<TKeyCase> {};

TEST_P(DebRefuses, ABadManifestKeyWithOneMessage) {
    SetManifestKeys(GetParam().Keys);
    const TToolRun run = PackDeb();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_THAT(run.Err, HasSubstr(GetParam().Message));
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    // Neither a package nor a half-written file may remain.
    EXPECT_TRUE(fs::is_empty(FRoot / "out"));
}

// Each case breaks one rule and leaves the rest of the manifest valid. The id com.example.N is a
// proper reverse-DNS name, but "n" is too short for Debian, which wants at least two characters.
// The category text ";" splits into nothing but empty parts. The file ../host does exist beside
// the web folder, so it is refused for its place and not for being absent, unlike missing.png.
INSTANTIATE_TEST_SUITE_P(
    Keys, DebRefuses,
    testing::Values(
        TKeyCase{"IdOfOneElement", R"(, "Id": "Notes")", R"("Id" "Notes" is not a reverse-DNS name)"},
        TKeyCase{"IdWithEmptyElement", R"(, "Id": "com..Notes")", "is not a reverse-DNS name"},
        TKeyCase{"IdElementStartingWithDigit", R"(, "Id": "com.example.9Notes")", "is not a reverse-DNS name"},
        TKeyCase{"IdTooShortForAPackage", R"(, "Id": "com.example.N")", R"("Id" gives no Debian package name)"},
        TKeyCase{"VersionWithoutDigit", R"(, "Version": "v1")", R"("Version" "v1" is not a package version)"},
        TKeyCase{"VersionWithSpace", R"(, "Version": "1.0 beta")", "is not a package version"},
        TKeyCase{"NameNotText", R"(, "Name": 7)", R"("Name" is not a text.)"},
        TKeyCase{"CommentOfTwoLines", R"(, "Comment": "two\nlines")", R"("Comment" holds a line break.)"},
        TKeyCase{"CategoryWithSpace", R"(, "Categories": "Office;Text Editor")",
                 R"("Text Editor", which is not a category name.)"},
        TKeyCase{"NoCategory", R"(, "Categories": ";")", R"("Categories" names no category.)"},
        TKeyCase{"MaintainerWithoutAddress", R"(, "Maintainer": "nobody")",
                 R"("Maintainer" "nobody" is not of the form)"},
        TKeyCase{"IconOutsideTheFolder", R"(, "Icon": "../host")", R"(names ../host, which is not inside )"},
        TKeyCase{"IconMissing", R"(, "Icon": "missing.png")", R"("Icon" names )"},
        TKeyCase{"IconNotAnImage", R"(, "Icon": "index.html")", "index.html is not a PNG or SVG image."}),
    [](const testing::TestParamInfo<TKeyCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace corvane::pack::test
