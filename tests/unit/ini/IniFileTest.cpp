/*
 * Checks a reader and writer for INI files: parsing, lookups, changes in memory and saving to
 * disk. A file is parsed when the object is made, reads and writes then work on the sections held
 * in memory, and the disk changes only when UpdateFile is called after a modification. Many tests
 * compare the serialized form, which shows names, order and encoding at once. The tests at the end
 * make saving fail and check that the old file survives.
 */
#include "IniFixture.h"

#include "services/ini/IniFile.h"

#include <sys/stat.h>

#include <optional>

using namespace corvane;
using services::TIniFile;

namespace {

// The UTF-8 byte order mark. Output carries it even if the file read had none; files that came
// with a UTF-16 mark keep their own encoding.
const std::string kBom = "\xEF\xBB\xBF";

class IniFileTest : public test::LocaleDirFixture {};

struct TDialectCase {
    const char* Name;
    std::string File;     // the file as found on disk
    std::string Written;  // what writing it back puts on disk
};

class IniDialectTest : public test::LocaleDirFixture, public testing::WithParamInterface<TDialectCase> {};

// Writing back shows everything the parser kept: sections, keys and values in order.
TEST_P(IniDialectTest, ParsesAndWritesBack) {
    test::WriteBytes(dir / "a.ini", GetParam().File);
    TIniFile ini((dir / "a.ini").string());
    // Serialize returns the bytes that would be written, so no save is needed to compare them.
    EXPECT_EQ(ini.Serialize(), GetParam().Written);
}

// The written form drops blanks around names and values, ends each section with an empty line and
// uses plain line feeds. A line with only one bracket is an ordinary key, so "[B" becomes "[B=",
// while "=only value" is a value with an empty key. The UTF-16 literals pass their length because
// a zero byte would end them: the first has a 2-byte mark and 8 units of 2 bytes, 18 in all, and
// writing adds one line feed for 20. The second lacks the final break too, so it gains two and
// reaches 22.
INSTANTIATE_TEST_SUITE_P(
    Files, IniDialectTest,
    testing::Values(
        TDialectCase{"Plain", "[A]\nk=v\n", kBom + "[A]\nk=v\n\n"},
        TDialectCase{"NoFinalLineBreak", "[A]\nk=v", kBom + "[A]\nk=v\n\n"},
        TDialectCase{"BlanksAroundEverything", "  [ A  ]\t\n\t k \t= \t v w \n", kBom + "[A]\nk=v w\n\n"},
        TDialectCase{"CommentsAndEmptyLinesDropped", ";top\n[A]\n\n ; note\nk=v\n;k2=x\n", kBom + "[A]\nk=v\n\n"},
        TDialectCase{"HashIsNoComment", "[A]\n#k=v\n", kBom + "[A]\n#k=v\n\n"},
        TDialectCase{"LinesBeforeFirstSectionDropped", "k=v\nloose\n[A]\nx=1\n", kBom + "[A]\nx=1\n\n"},
        TDialectCase{"SplitAtFirstEquals", "[A]\nurl = a=b=c\n", kBom + "[A]\nurl=a=b=c\n\n"},
        TDialectCase{"KeyWithoutValue", "[A]\nflag\n=only value\n", kBom + "[A]\nflag=\n=only value\n\n"},
        TDialectCase{"EmptyValue", "[A]\nk=\n", kBom + "[A]\nk=\n\n"},
        TDialectCase{"SecondBlockOfASectionSkipped", "[A]\na=1\n[B]\nb=1\n[a]\nc=3\nd=4\n[C]\ne=5\n",
                     kBom + "[A]\na=1\n\n[B]\nb=1\n\n[C]\ne=5\n\n"},
        TDialectCase{"BracketsNeedBothEnds", "[A]\n[B\nC]\n", kBom + "[A]\n[B=\nC]=\n\n"},
        TDialectCase{"EmptySectionKept", "[A]\n[B]\nk=v\n", kBom + "[A]\n\n[B]\nk=v\n\n"},
        TDialectCase{"CarriageReturnLineFeeds", "[A]\r\nk=v\r\nl=w\r\n", kBom + "[A]\nk=v\nl=w\n\n"},
        TDialectCase{"LoneCarriageReturns", "[A]\rk=v\rl=w\r", kBom + "[A]\nk=v\nl=w\n\n"},
        TDialectCase{"Utf8MarkKept", kBom + "[\xC3\x84]\nk=\xE2\x82\xAC\n", kBom + "[\xC3\x84]\nk=\xE2\x82\xAC\n\n"},
        TDialectCase{"Utf16LittleEndian", std::string("\xFF\xFE[\0A\0]\0\n\0k\0=\0\xAC\x20\n\0", 18),
                     std::string("\xFF\xFE[\0A\0]\0\n\0k\0=\0\xAC\x20\n\0\n\0", 20)},
        TDialectCase{"Utf16BigEndianWithSurrogatePair", std::string("\xFE\xFF\0[\0A\0]\0\n\0k\0=\xD8\x3D\xDE\x00", 18),
                     std::string("\xFE\xFF\0[\0A\0]\0\n\0k\0=\xD8\x3D\xDE\x00\0\n\0\n", 22)},
        TDialectCase{"EmptyFile", "", kBom}),
    [](const testing::TestParamInfo<TDialectCase>& info) { return info.param.Name; });

TEST_F(IniFileTest, MissingFileOpensEmptyAndWritesNothingUntilChanged) {
    TIniFile ini((dir / "new.ini").string());
    EXPECT_TRUE(ini.ReadSections().empty());
    // Nothing has been changed yet, so this call must not even create an empty file.
    ini.UpdateFile();
    EXPECT_FALSE(std::filesystem::exists(dir / "new.ini"));

    ini.WriteString("S", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(test::ReadBytes(dir / "new.ini"), kBom + "[S]\nk=v\n\n");
    // A successful save clears the flag, so another UpdateFile would have nothing to do.
    EXPECT_FALSE(ini.Modified());
}

class IniNamesTest : public test::LocaleDirFixture {
protected:
    void SetUp() override {
        test::LocaleDirFixture::SetUp();
        // The literal is split before "ber" because b and e are hex digits and would otherwise be
        // read as part of the escape \x9C.
        test::WriteBytes(dir / "a.ini",
                         "[Main]\nWidth=1\nHeight=2\n[\xC3\x84rger]\n\xC3\x9C"
                         "ber=3\n[Other]\n");
    }
    TIniFile Open() { return TIniFile((dir / "a.ini").string()); }
};

TEST_F(IniNamesTest, NamesCompareWithoutLetterCase) {
    const TIniFile ini = Open();
    EXPECT_TRUE(ini.SectionExists("MAIN"));
    EXPECT_TRUE(ini.ValueExists("main", "width"));
    EXPECT_EQ(ini.ReadString("mAIN", "HEIGHT", "-"), "2");
    // Beyond ASCII too: "Ärger" and "ärger", "Über" and "über".
    EXPECT_TRUE(ini.ValueExists("\xC3\xA4rger",
                                "\xC3\xBC"
                                "BER"));
    // Names must match whole: "Wid" and "Mai" are mere beginnings of existing names.
    EXPECT_FALSE(ini.ValueExists("Main", "Wid"));
    EXPECT_FALSE(ini.SectionExists("Mai"));
}

TEST_F(IniNamesTest, WritesReplaceInPlaceOrAppend) {
    TIniFile ini = Open();
    ini.WriteString("MAIN", "WIDTH", "10");  // the stored names keep their spelling
    ini.WriteString("main", "Depth", "3");
    // A section that does not exist yet is created at the end, and a new key goes to the end of
    // its section.
    ini.WriteString("New", "k", "v");
    EXPECT_EQ(ini.Serialize(), kBom +
                                   "[Main]\nWidth=10\nHeight=2\nDepth=3\n\n[\xC3\x84rger]\n\xC3\x9C"
                                   "ber=3\n\n[Other]\n\n[New]\nk=v\n\n");
}

TEST_F(IniNamesTest, DeletionsReportWhetherSomethingWent) {
    TIniFile ini = Open();
    EXPECT_FALSE(ini.DeleteKey("Main", "Depth"));
    EXPECT_FALSE(ini.DeleteKey("Nowhere", "Width"));
    EXPECT_FALSE(ini.EraseSection("Nowhere"));
    // Deletions that found nothing do not count as a change, so they cause no write.
    EXPECT_FALSE(ini.Modified());
    EXPECT_TRUE(ini.DeleteKey("main", "WIDTH"));
    EXPECT_TRUE(ini.EraseSection("OTHER"));
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.Serialize(), kBom +
                                   "[Main]\nHeight=2\n\n[\xC3\x84rger]\n\xC3\x9C"
                                   "ber=3\n\n");
}

TEST_F(IniNamesTest, ListsInFileOrder) {
    const TIniFile ini = Open();
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "\xC3\x84rger", "Other"}));
    EXPECT_EQ(ini.ReadSection("main"), (std::vector<std::string>{"Width", "Height"}));
    EXPECT_EQ(ini.ReadSectionValues("MAIN"), (std::vector<std::string>{"Width=1", "Height=2"}));
    // A section without keys and a missing section give the same empty list; SectionExists is what
    // tells them apart.
    EXPECT_TRUE(ini.ReadSection("Other").empty());
    EXPECT_TRUE(ini.ReadSection("Missing").empty());
}

struct TSubSectionCase {
    const char* Name;
    std::string Section;
    bool Recurse;
    // Names relative to the section asked for, in the order of the file.
    std::vector<std::string> Expected;
};

class IniSubSectionTest : public test::LocaleDirFixture, public testing::WithParamInterface<TSubSectionCase> {};

TEST_P(IniSubSectionTest, ListsNamesBelowTheSection) {
    // A backslash separates the levels of a section name. "[AB]" begins like "A" but is no child
    // of it, "[a\b\C]" belongs below "A\B" in spite of its case, "[X\Y\Z]" stands for levels that
    // have no section of their own, and "[A\]" has an empty last part that adds no name.
    test::WriteBytes(dir / "a.ini", "[A]\n[A\\B]\n[a\\b\\C]\n[A\\D]\n[AB]\n[AB\\X]\n[X\\Y\\Z]\n[A\\]\n");
    const TIniFile ini((dir / "a.ini").string());
    EXPECT_EQ(ini.ReadSubSections(GetParam().Section, GetParam().Recurse), GetParam().Expected);
}

// Levels that are only implied are listed before what lies below them: "[X\Y\Z]" gives "Y" and
// then "Y\Z" when recursing from "X". A level already listed is not repeated in another case, so
// "[a\b\C]" adds "b\C" below "A" but no second "b".
INSTANTIATE_TEST_SUITE_P(
    Sections, IniSubSectionTest,
    testing::Values(TSubSectionCase{"DirectChildren", "A", false, {"B", "D"}},
                    TSubSectionCase{"AllDescendants", "A", true, {"B", "b\\C", "D"}},
                    TSubSectionCase{"ParentInOtherCase", "a", false, {"B", "D"}},
                    TSubSectionCase{"GrandChildren", "A\\B", false, {"C"}},
                    TSubSectionCase{"ImpliedLevelsCount", "X", false, {"Y"}},
                    TSubSectionCase{"ImpliedLevelsCountWhenRecursing", "X", true, {"Y", "Y\\Z"}},
                    TSubSectionCase{"TopLevel", "", false, {"A", "AB", "X"}},
                    TSubSectionCase{"Everything",
                                    "",
                                    true,
                                    {"A", "A\\B", "a\\b\\C", "A\\D", "AB", "AB\\X", "X", "X\\Y", "X\\Y\\Z"}},
                    TSubSectionCase{"Leaf", "A\\D", true, {}}, TSubSectionCase{"Missing", "Q", true, {}}),
    [](const testing::TestParamInfo<TSubSectionCase>& info) { return info.param.Name; });

// The old file must survive any failed write whole, and nothing is left beside it.
TEST_F(IniFileTest, FailedWriteKeepsTheOldFile) {
    const std::string old = "[A]\nk=old\n";
    test::WriteBytes(dir / "a.ini", old);
    TIniFile ini((dir / "a.ini").string());
    // The value alone is four times the limit set below, so the save is bound to run out of room
    // partway.
    ini.WriteString("A", "k", std::string(4096, 'x'));
    {
        // The limit lasts just for this block; it must be gone before the second attempt further
        // down.
        const test::TFileSizeLimit full(1024);
        EXPECT_THROW(ini.UpdateFile(), std::runtime_error);
    }
    EXPECT_EQ(test::ReadBytes(dir / "a.ini"), old);
    // The one entry is "a.ini", so the half-written temporary file was removed.
    EXPECT_EQ(EntriesInDir(), 1u);
    EXPECT_TRUE(ini.Modified()) << "the changes stay for a later attempt";

    // The same object saves again without repeating the change, which works because the failed
    // attempt kept both the data and the flag.
    ini.UpdateFile();
    EXPECT_EQ(test::ReadBytes(dir / "a.ini"), kBom + "[A]\nk=" + std::string(4096, 'x') + "\n\n");
}

TEST_F(IniFileTest, FailedWriteIntoReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    test::WriteBytes(dir / "a.ini", "[A]\nk=old\n");
    TIniFile ini((dir / "a.ini").string());
    ini.WriteString("A", "k", "new");
    // Without write permission on the folder no file can be created or renamed in it, although
    // "a.ini" itself stays writable. The save must fail and not fall back to overwriting the file
    // in place.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_THROW(ini.UpdateFile(), std::runtime_error);
    EXPECT_EQ(test::ReadBytes(dir / "a.ini"), "[A]\nk=old\n");
    EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(IniFileTest, WritingBackKeepsPermissionBits) {
    test::WriteBytes(dir / "a.ini", "[A]\n");
    // Mode 0600 is narrower than what a new file usually gets, so a save that lost the old bits
    // would open the file to other users and fail the check.
    std::filesystem::permissions(dir / "a.ini",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    TIniFile ini((dir / "a.ini").string());
    ini.WriteString("A", "k", "v");
    ini.UpdateFile();
    struct stat status {};
    ASSERT_EQ(::stat((dir / "a.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(IniFileTest, WritingIntoAMissingFolderFails) {
    // Opening a path in a missing folder is no error, as with any missing file; the failure comes
    // with the save, and the folder is not created.
    TIniFile ini((dir / "missing" / "a.ini").string());
    ini.WriteString("A", "k", "v");
    EXPECT_THROW(ini.UpdateFile(), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
