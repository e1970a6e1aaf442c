/*
 * Checks how startup settings are read from a zip archive: first the manifest, then the window
 * settings entry that the manifest names. Each test builds a small archive in memory, opens it and
 * compares the values or the error text. The two readers differ in strictness. A manifest that is
 * present but unreadable as JSON yields empty values, while a settings entry must hold a JSON
 * object or the read fails with the entry's name.
 */
#include "package/Manifest.h"
#include "package/WebResourceArchive.h"

#include "support/ZipFixture.h"

#include <gtest/gtest.h>

namespace corvane::package {

// Found by argument-dependent lookup, so it lives beside TManifest.
void PrintTo(const TManifest& m, std::ostream* os) {
    *os << "{" << m.MainForm << "|" << m.DebugMode << "|" << m.ProjectHTML << "|" << m.AppLanguage << "|"
        << m.IsTypescriptOrJavascript << "|" << m.PackagerVersion << "|" << m.SafeGraphics << "}";
}

namespace {

using test::MakeZip;
using test::TZipEntry;

const std::string ManifestName(ManifestEntryName);
const std::string ManifestNotFound = "Resource Zyl.Web.Corvane.Resource.json not found.";

// Passing false for deflate stores the entries uncompressed, so a test can find their text in the
// zip bytes and alter it. The archive shares ownership of the bytes, which lets the temporary
// string go out of scope here.
std::unique_ptr<TWebResourceArchive> OpenZip(const std::vector<TZipEntry>& entries, bool deflate = true) {
    return TWebResourceArchive::Open(std::make_shared<const std::string>(MakeZip(entries, deflate)));
}

// Turns a startup error into its text so that it can be compared directly. An action that does not
// throw gives "no error", which then shows up in the failed comparison; exceptions of other types
// pass through and fail the test.
std::string StartupErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const TStartupError& error) {
        return error.what();
    }
    return "no error";
}

struct TManifestCase {
    const char* Name;
    std::string Text;
    TManifest Expected;

    // Prints just the case name, since GoogleTest would otherwise dump the whole parameter into
    // its messages.
    friend void PrintTo(const TManifestCase& c, std::ostream* os) { *os << c.Name; }
};

class ReadManifestTest : public testing::TestWithParam<TManifestCase> {};

TEST_P(ReadManifestTest, ReadsTheKeysWithThePayloadGetters) {
    // The entry is stored under the exact manifest name; a separate test below covers other letter
    // cases.
    const auto archive = OpenZip({{ManifestName, GetParam().Text}});
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadManifest(*archive), GetParam().Expected);
}

// The key "Other" has no counterpart in the expected values: unknown keys are ignored and do not
// spoil the rest.
const std::string FullManifest =
    R"({"MainForm": "Unit4.TForm4.json", "DebugMode": "enabled", "ProjectHTML": "index.html",
        "AppLanguage": "DE", "IsTypescriptOrJavascript": true, "PackagerVersion": "2.1", "Other": 1,
        "Version": "1.4.2", "UpdatePublicKey": "DjSOCDQwzafiIb4x8KQFkmYlwMa3L2U8Q1jcSfkKKR8=",
        "SafeGraphics": true})";
// The values are matched to the members by position, so a member added or moved in the struct
// needs the same change here and in the shorter lists below.
const TManifest FullValues{"Unit4.TForm4.json", "enabled", "index.html", "DE", true, "2.1", "1.4.2",
                           "DjSOCDQwzafiIb4x8KQFkmYlwMa3L2U8Q1jcSfkKKR8=", true};

// Expected lists that stop early leave the remaining members at their defaults, and {} means a
// manifest with nothing set. A bad value affects its own key alone, whereas broken JSON, such as
// the text without its closing brace, empties everything without an error. The case names become
// part of the test names, so they must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadManifestTest,
    testing::Values(
        TManifestCase{"AllKeys", FullManifest, FullValues},
        TManifestCase{"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF" + FullManifest, FullValues},
        TManifestCase{"MissingKeysAreEmpty", R"({"ProjectHTML": "start.html"})", {"", "", "start.html", "", false, "", "", ""}},
        // Numbers read as the text they were written with; the flag takes Boolean text.
        TManifestCase{"NumbersAndBooleanText", R"({"PackagerVersion": 2.10, "IsTypescriptOrJavascript": "TRUE"})",
                      {"", "", "", "", true, "2.10", "", ""}},
        TManifestCase{"UnreadableValuesAreEmpty", R"({"MainForm": {"a": 1}, "IsTypescriptOrJavascript": "yes"})",
                      {}},
        TManifestCase{"KeysCompareWithCase", R"({"mainform": "x.json", "isTypescriptOrJavascript": true})", {}},
        TManifestCase{"NotJson", R"({"MainForm": "x.json",)", {}},
        TManifestCase{"NotAnObject", R"(["MainForm", "x.json"])", {}},
        TManifestCase{"EmptyText", "", {}}),
    [](const testing::TestParamInfo<TManifestCase>& info) { return info.param.Name; });

TEST(ReadManifest, FailsWhenTheManifestIsMissingOrDamaged) {
    const auto missing = OpenZip({{"index.html", "<html>"}});
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(StartupErrorText([&] { ReadManifest(*missing); }), ManifestNotFound);

    std::string bytes = MakeZip({{ManifestName, R"({"MainForm": "form.json"})"}}, false);
    // Changing one stored byte makes the entry disagree with its recorded CRC. The archive still
    // opens, because the mismatch comes to light when the entry is read, and the caller gets the
    // same message as for a missing manifest.
    bytes[bytes.find("form.json")] = 'F';
    const auto damaged = TWebResourceArchive::Open(std::make_shared<const std::string>(bytes));
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(StartupErrorText([&] { ReadManifest(*damaged); }), ManifestNotFound);
}

TEST(ReadManifest, FindsTheManifestWhateverItsLetterCase) {
    const auto archive = OpenZip({{"ZYL.WEB.CORVANE.RESOURCE.JSON", R"({"AppLanguage": "FR"})"}});
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadManifest(*archive).AppLanguage, "FR");
}

TEST(TManifest, OnlyExactlyEnabledIsDebugMode) {
    // The comparison is exact: neither another letter case nor a trailing blank counts.
    for (const auto& [text, debug] : std::vector<std::pair<std::string, bool>>{
             {"enabled", true}, {"Enabled", false}, {"ENABLED", false}, {"enabled ", false}, {"", false}}) {
        TManifest manifest;
        manifest.DebugMode = text;
        EXPECT_EQ(manifest.IsDebugMode(), debug) << text;
    }
}

TEST(ReadWindowSettings, ReturnsTheSettingsObject) {
    const auto archive = OpenZip({{"Unit4.TForm4.json", R"({"Width": 800, "Caption": "Main"})"}});
    ASSERT_NE(archive, nullptr);
    // The name differs from the entry in letter case on purpose, as the archive lookup ignores the
    // case of ASCII letters.
    const json::Value settings = ReadWindowSettings(*archive, "unit4.tform4.json");
    ASSERT_TRUE(settings.isObject());
    ASSERT_NE(settings.find("Width"), nullptr);
    EXPECT_EQ(settings.find("Width")->text(), "800");
}

struct TSettingsErrorCase {
    const char* Name;
    std::string EntryName;
    std::string Expected;

    friend void PrintTo(const TSettingsErrorCase& c, std::ostream* os) { *os << c.Name; }
};

class ReadWindowSettingsError : public testing::TestWithParam<TSettingsErrorCase> {};

TEST_P(ReadWindowSettingsError, NamesTheEntry) {
    // All cases share these entries. Each one is present and readable as bytes, so a failure comes
    // from its content: an array, a string, a cut-off object, or a byte-order mark before an
    // otherwise valid object.
    const auto archive = OpenZip({{"array.json", "[1, 2]"},
                                  {"string.json", R"("text")"},
                                  {"broken.json", R"({"Width": )"},
                                  {"bom.json", "\xEF\xBB\xBF{}"}});
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(StartupErrorText([&] { ReadWindowSettings(*archive, GetParam().EntryName); }), GetParam().Expected);
}

// A missing entry and an unsuitable one give the same message, with the name spelled as requested.
// An empty name therefore leaves two blanks in a row.
INSTANTIATE_TEST_SUITE_P(
    Entries, ReadWindowSettingsError,
    testing::Values(TSettingsErrorCase{"Missing", "Unit4.TForm4.json", "Resource Unit4.TForm4.json not found."},
                    TSettingsErrorCase{"EmptyName", "", "Resource  not found."},
                    TSettingsErrorCase{"NotJson", "broken.json", "Resource broken.json not found."},
                    TSettingsErrorCase{"Array", "array.json", "Resource array.json not found."},
                    TSettingsErrorCase{"String", "string.json", "Resource string.json not found."},
                    // Only the manifest has its byte-order mark skipped.
                    TSettingsErrorCase{"ByteOrderMark", "bom.json", "Resource bom.json not found."}),
    [](const testing::TestParamInfo<TSettingsErrorCase>& info) { return info.param.Name; });

TEST(Startup, ManifestThatIsNotJsonFailsAtTheMainSettingsWithAnEmptyName) {
    const auto archive = OpenZip({{ManifestName, "MainForm=Unit4.TForm4.json"}, {"Unit4.TForm4.json", "{}"}});
    ASSERT_NE(archive, nullptr);
    const TManifest manifest = ReadManifest(*archive);
    // The form's entry exists, but the unparsable manifest left MainForm empty, so the lookup is
    // for "" and the message carries no name.
    EXPECT_EQ(StartupErrorText([&] { ReadWindowSettings(*archive, manifest.MainForm); }), "Resource  not found.");
}

}  // namespace
}  // namespace corvane::package
