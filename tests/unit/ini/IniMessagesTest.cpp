/*
 * Posts JSON requests that read, write, delete and query INI entries, then compares the answers
 * handed to the page as text and the file as bytes. Simple cases are table rows, run by one
 * parameterised test that lays down the file, posts a single request and checks answers, file and
 * directory. Separate tests cover what a row can't hold: requests in sequence, errors on stderr, a
 * write that fails, and a second locale. Requests carry a placeholder for the path, filled in when
 * the test runs, because the temporary directory isn't known while the tables are built.
 */
#include "IniFixture.h"

#include "bridge/Protocol.h"

#include <optional>

using namespace corvane;

namespace {

// Rewritten files are expected to start with this UTF-8 mark even when the old file had none. The
// KeepsUtf16 row is the exception: there the file's own mark stays.
const std::string kBom = "\xEF\xBB\xBF";
// A marker rather than file content: a row that carries it expects the file to still equal its
// Before text.
const std::string kUnchanged = "<unchanged>";

// Has a comment line and no byte order mark, and a rewrite would drop the one and add the other.
// Comparing the file with this text therefore proves that nothing was written, not just that the
// values survived. Dates are in the C locale's month/day/year order, so 03/05/24 is 5 March 2024.
// Big is 2^53 + 1, the first whole number a double can't hold, so it shows up any detour through
// floating point. The doubled backslashes are single ones in the file.
const std::string kSettings =
    "; settings\n[Main]\nName=Corvane\nWidth=640\nFlag=yes\nBlob=414243\nWhen=03/05/24\n"
    "Stamp=03/05/24 14:07:09\nAt=14:07:09\nRatio=3.5\nBig=9007199254740993\nHex=$1F\n"
    "[Main\\Child]\n[Main\\Child\\Leaf]\n[Other]\nk=v\n";

// Each test works on one file, which doesn't exist until the test or a write request creates it.
class IniMessagesFixture : public test::LocalePageFixture {
protected:

    std::string File() const { return (dir / "settings.ini").string(); }

    // "$FILE" stands for the file's path, "$WINFILE" for it with backslashes (as JSON text).
    std::string Expand(const std::string& request) const {
        // The four backslashes in the source are two characters in the request, which JSON parsing
        // turns into one: a/settings.ini is sent as a\\settings.ini and arrives as a\settings.ini.
        // The two placeholders can't be confused, as "$WINFILE" doesn't contain "$FILE".
        return test::ReplaceAll(test::ReplaceAll(request, "$WINFILE", test::ReplaceAll(File(), "/", "\\\\")), "$FILE",
                                File());
    }

    // {"FileName": the file, then `keys`}.
    void PostFor(int messageId, const std::string& keys) {
        // `keys` must be bare JSON members without braces or a leading comma. Empty `keys` leave
        // the comma out, so the request stays valid JSON. Placeholders inside `keys` are expanded
        // too.
        Post(messageId, Expand(R"({"FileName":"$FILE")" + (keys.empty() ? "" : "," + keys) + "}"));
    }

    // Keeps a missing file (no value) apart from an empty one (empty string), so a test can tell
    // that a request created nothing.
    std::optional<std::string> FileContent() const {
        if (!std::filesystem::exists(File())) return std::nullopt;
        return test::ReadBytes(File());
    }
};

// Rows are filled by position, so the order of the fields matters. A row that starts without a
// file and expects none must say so in After: with the default marker the content check would
// pass, but the directory check would expect one entry.
struct TMessageCase {
    const char* Name;
    std::optional<std::string> Before;  // none: no file
    int MessageId;
    std::string Request;                            // "$FILE" is the file's path
    std::vector<std::string> Sent;                  // each message handed to the page, compact JSON
    std::optional<std::string> After = kUnchanged;  // none: no file
};

// All four tables below feed this one test. Their prefixes keep equal row names apart, such as
// Text under both Read and Write; within one table a name must be unique and hold only letters,
// digits and underscores, since it becomes part of the test's name.
class IniMessageTest : public IniMessagesFixture, public testing::WithParamInterface<TMessageCase> {};

TEST_P(IniMessageTest, AnswersAndFile) {
    const TMessageCase& c = GetParam();
    // Without a Before text the file is left absent, which is a different start from an empty
    // file.
    if (c.Before) test::WriteBytes(File(), *c.Before);

    Post(c.MessageId, Expand(c.Request));

    // Compares the full list, so a row with empty Sent also proves that the request got no answer,
    // as with the writes and deletions.
    EXPECT_EQ(TakeSent(), c.Sent);
    // An After without a value doesn't equal the marker, so it is compared as it stands and
    // demands that no file exists.
    EXPECT_EQ(FileContent(), c.After == kUnchanged ? c.Before : c.After);
    // The one permitted entry is the INI file itself.
    EXPECT_EQ(EntriesInDir(), c.After ? 1u : 0u) << "no temporary file is left";
}

// Builds a request body for the Read table. "$FILE" stays in the text until the test expands it.
// `keys` must not be empty, or the comma before it would be left dangling.
std::string Read(const std::string& keys) { return R"({"FileName":"$FILE",)" + keys + "}"; }
// The expected answer is matched as text, so the order of its members counts: GUID, Type, Result,
// Value, leaving out those that don't apply.
std::string Answer64(const std::string& data) { return R"({"MessageID":64,"MessageData":)" + data + "}"; }

// Except in the last row, which has no file, After stays at the marker, so reading must not touch
// the file. Text that doesn't fit the type gives the default: Big as Type 6 answers -1. Hex=$1F
// reads as 1 * 16 + 15 = 31. Blob=414243 is the three bytes 41 42 43, so Value is "ABC" and Result
// 3. A time alone is answered on the day 1899-12-30. For Type 13 a missing Recurse gives an empty
// list, false the direct children and true every depth, named relative to the section.
INSTANTIATE_TEST_SUITE_P(
    Read, IniMessageTest,
    testing::Values(
        TMessageCase{"Text",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Name","Type":7,"GUID":"g")"),
                     {Answer64(R"({"GUID":"g","Type":7,"Value":"Corvane"})")}},
        TMessageCase{"NamesInOtherCase",
                     kSettings,
                     64,
                     Read(R"("Section":"MAIN","NameOrIdent":"name","Type":7)"),
                     {Answer64(R"({"Type":7,"Value":"Corvane"})")}},
        TMessageCase{"TextMissingGivesDefault",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Nope","Type":7,"Default":"d")"),
                     {Answer64(R"({"Type":7,"Value":"d"})")}},
        TMessageCase{"TextMissingWithoutDefault",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Nope","Type":7)"),
                     {Answer64(R"({"Type":7,"Value":""})")}},
        TMessageCase{"BooleanFromWordGivesDefault",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Flag","Type":1,"Default":true)"),
                     {Answer64(R"({"Type":1,"Value":true})")}},
        TMessageCase{"BooleanFromInteger",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Width","Type":1,"Default":false)"),
                     {Answer64(R"({"Type":1,"Value":true})")}},
        TMessageCase{"IntegerFromHexadecimal",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Hex","Type":6)"),
                     {Answer64(R"({"Type":6,"Value":31})")}},
        TMessageCase{"IntegerFromWordGivesDefault",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Name","Type":6,"Default":7)"),
                     {Answer64(R"({"Type":6,"Value":7})")}},
        TMessageCase{"LargeIntegerExact",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Big","Type":5)"),
                     {Answer64(R"({"Type":5,"Value":9007199254740993})")}},
        TMessageCase{"LargeIntegerTooLargeForInteger",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Big","Type":6,"Default":-1)"),
                     {Answer64(R"({"Type":6,"Value":-1})")}},
        TMessageCase{"Float",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Ratio","Type":4)"),
                     {Answer64(R"({"Type":4,"Value":3.5})")}},
        TMessageCase{"FloatMissingGivesDefault",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Nope","Type":4,"Default":1.25)"),
                     {Answer64(R"({"Type":4,"Value":1.25})")}},
        TMessageCase{"Date",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"When","Type":2,"Default":"2000-01-01T00:00:00.000Z")"),
                     {Answer64(R"({"Type":2,"Value":"2024-03-05T00:00:00.000Z"})")}},
        TMessageCase{"DateFromWordGivesDefault",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Name","Type":2,"Default":"2000-01-01T10:20:30.400Z")"),
                     {Answer64(R"({"Type":2,"Value":"2000-01-01T10:20:30.400Z"})")}},
        TMessageCase{"DateAndTime",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Stamp","Type":3,"Default":"2000-01-01T00:00:00.000Z")"),
                     {Answer64(R"({"Type":3,"Value":"2024-03-05T14:07:09.000Z"})")}},
        TMessageCase{"Time",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"At","Type":8,"Default":"2000-01-01T00:00:00.000Z")"),
                     {Answer64(R"({"Type":8,"Value":"1899-12-30T14:07:09.000Z"})")}},
        TMessageCase{"Bytes",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Blob","Type":9,"GUID":"g")"),
                     {Answer64(R"({"GUID":"g","Type":9,"Result":3,"Value":"ABC"})")}},
        TMessageCase{"BytesMissing",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Nope","Type":9)"),
                     {Answer64(R"({"Type":9,"Result":0,"Value":""})")}},
        TMessageCase{"KeyNames",
                     kSettings,
                     64,
                     Read(R"("Section":"other","Type":10)"),
                     {Answer64(R"({"Type":10,"Value":["k"]})")}},
        TMessageCase{"SectionNames",
                     kSettings,
                     64,
                     Read(R"("Type":11)"),
                     {Answer64(R"({"Type":11,"Value":["Main","Main\\Child","Main\\Child\\Leaf","Other"]})")}},
        TMessageCase{"KeyLines",
                     kSettings,
                     64,
                     Read(R"("Section":"Other","Type":12)"),
                     {Answer64(R"({"Type":12,"Value":["k=v"]})")}},
        TMessageCase{"SubsectionsWithoutRecurse",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","Type":13)"),
                     {Answer64(R"({"Type":13,"Value":[]})")}},
        TMessageCase{"SubsectionsDirect",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","Type":13,"Recurse":false)"),
                     {Answer64(R"({"Type":13,"Value":["Child"]})")}},
        TMessageCase{"SubsectionsAll",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","Type":13,"Recurse":true)"),
                     {Answer64(R"({"Type":13,"Value":["Child","Child\\Leaf"]})")}},
        TMessageCase{"NoTypeAnswersGuidOnly",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","GUID":"g")"),
                     {Answer64(R"({"GUID":"g"})")}},
        TMessageCase{"NoTypeNoGuid", kSettings, 64, Read(R"("Section":"Main")"), {Answer64("{}")}},
        TMessageCase{"UnknownType",
                     kSettings,
                     64,
                     Read(R"("Section":"Main","Type":20,"GUID":"g")"),
                     {Answer64(R"({"GUID":"g","Type":20})")}},
        TMessageCase{"NoFileNameIgnored", kSettings, 64, R"({"Section":"Main","Type":7,"GUID":"g"})", {}},
        TMessageCase{"MissingFileReadsDefaults",
                     std::nullopt,
                     64,
                     Read(R"("Section":"Main","NameOrIdent":"Name","Type":7,"Default":"d")"),
                     {Answer64(R"({"Type":7,"Value":"d"})")},
                     std::nullopt}),
    [](const testing::TestParamInfo<TMessageCase>& info) { return info.param.Name; });

// Fixes section S and key k, so a row states just the type and value, and a new file holds one
// section with one line.
std::string Write(const std::string& keys) {
    return R"({"FileName":"$FILE","Section":"S","NameOrIdent":"k",)" + keys + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Write, IniMessageTest,
    testing::Values(
        TMessageCase{"CreatesTheFile", std::nullopt, 65, Write(R"("Type":7,"Value":"v")"), {}, kBom + "[S]\nk=v\n\n"},
        TMessageCase{"Text",
                     std::nullopt,
                     65,
                     Write(R"("Type":7,"Value":"Gr\u00fc\u00dfe")"),
                     {},
                     kBom + "[S]\nk=Gr\xC3\xBC\xC3\x9F"
                            "e\n\n"},
        TMessageCase{"BooleanTrue", std::nullopt, 65, Write(R"("Type":1,"Value":true)"), {}, kBom + "[S]\nk=1\n\n"},
        TMessageCase{"BooleanFalse", std::nullopt, 65, Write(R"("Type":1,"Value":false)"), {}, kBom + "[S]\nk=0\n\n"},
        TMessageCase{"Float", std::nullopt, 65, Write(R"("Type":4,"Value":3.5)"), {}, kBom + "[S]\nk=3.5\n\n"},
        TMessageCase{"LargeInteger",
                     std::nullopt,
                     65,
                     Write(R"("Type":5,"Value":-9007199254740993)"),
                     {},
                     kBom + "[S]\nk=-9007199254740993\n\n"},
        TMessageCase{"Integer", std::nullopt, 65, Write(R"("Type":6,"Value":42)"), {}, kBom + "[S]\nk=42\n\n"},
        TMessageCase{"IntegerTooLargeWritesNothing",
                     std::nullopt,
                     65,
                     Write(R"("Type":6,"Value":4294967296)"),
                     {},
                     std::nullopt},
        TMessageCase{"Date",
                     std::nullopt,
                     65,
                     Write(R"("Type":2,"Value":"2024-03-05T14:07:09.123Z")"),
                     {},
                     kBom + "[S]\nk=03/05/24\n\n"},
        TMessageCase{"DateAndTime",
                     std::nullopt,
                     65,
                     Write(R"("Type":3,"Value":"2024-03-05T14:07:09.123Z")"),
                     {},
                     kBom + "[S]\nk=03/05/24 14:07:09\n\n"},
        TMessageCase{"Time",
                     std::nullopt,
                     65,
                     Write(R"("Type":8,"Value":"2024-03-05T14:07:09.123Z")"),
                     {},
                     kBom + "[S]\nk=14:07:09\n\n"},
        TMessageCase{"Bytes", std::nullopt, 65, Write(R"("Type":9,"Value":"A\u00ff")"), {}, kBom + "[S]\nk=41C3BF\n\n"},
        TMessageCase{
            "ReplacesInPlace", "[S]\nK=1\nb=2\n", 65, Write(R"("Type":6,"Value":9)"), {}, kBom + "[S]\nK=9\nb=2\n\n"},
        TMessageCase{"AppendsKeyAndSection",
                     "[T]\na=1\n[S]\nb=2\n",
                     65,
                     R"({"FileName":"$FILE","Section":"U","NameOrIdent":"c","Type":7,"Value":"3"})",
                     {},
                     kBom + "[T]\na=1\n\n[S]\nb=2\n\n[U]\nc=3\n\n"},
        TMessageCase{"UnchangedValueStillRewrites",
                     ";note\n[S]\nk=v\n",
                     65,
                     Write(R"("Type":7,"Value":"v")"),
                     {},
                     kBom + "[S]\nk=v\n\n"},
        TMessageCase{"KeepsUtf16",
                     std::string("\xFF\xFE[\0S\0]\0", 8),
                     65,
                     Write(R"("Type":7,"Value":"v")"),
                     {},
                     std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\n\0\n\0", 20)},
        TMessageCase{"ListTypeWritesNothing", ";note\n[S]\n", 65, Write(R"("Type":10,"Value":"v")"), {}},
        TMessageCase{"NoValueWritesNothing", ";note\n[S]\n", 65, Write(R"("Type":7)"), {}},
        TMessageCase{"NoTypeWritesNothing", ";note\n[S]\n", 65, Write(R"("Value":"v")"), {}},
        TMessageCase{"UnconvertibleWritesNothing", ";note\n[S]\n", 65, Write(R"("Type":6,"Value":"abc")"), {}},
        TMessageCase{"DefaultsToEmptyNames",
                     std::nullopt,
                     65,
                     R"({"FileName":"$FILE","Type":7,"Value":"v"})",
                     {},
                     kBom + "[]\n=v\n\n"}),
    [](const testing::TestParamInfo<TMessageCase>& info) { return info.param.Name; });

// The comment line and the missing byte order mark reveal any rewrite, so rows that keep the
// marker prove the file was left alone. Key a is in S only, which the lookup in the wrong section
// relies on.
const std::string kTwoSections = ";note\n[S]\na=1\nb=2\n[T]\nc=3\n";

// Names match in any case: "s" and "A" remove a=1 from [S]. Only a real removal rewrites the file.
// If the key or section isn't found, or its name isn't sent, even ;note survives, unlike a write
// of an equal value. A deletion in a missing file doesn't create it. The "$WINFILE" row shows that
// a path with backslashes reaches the same file.
INSTANTIATE_TEST_SUITE_P(
    DeleteAndErase, IniMessageTest,
    testing::Values(
        TMessageCase{"DeletesKey",
                     kTwoSections,
                     66,
                     R"({"FileName":"$FILE","Section":"s","NameOrIdent":"A"})",
                     {},
                     kBom + "[S]\nb=2\n\n[T]\nc=3\n\n"},
        TMessageCase{
            "MissingKeyLeavesTheFile", kTwoSections, 66, R"({"FileName":"$FILE","Section":"S","NameOrIdent":"z"})", {}},
        TMessageCase{"DeleteWithoutKeyName", kTwoSections, 66, R"({"FileName":"$FILE","Section":"S"})", {}},
        TMessageCase{"DeleteWithoutSection", kTwoSections, 66, R"({"FileName":"$FILE","NameOrIdent":"a"})", {}},
        TMessageCase{
            "ErasesSection", kTwoSections, 67, R"({"FileName":"$FILE","Section":"s"})", {}, kBom + "[T]\nc=3\n\n"},
        TMessageCase{"ErasesThroughBackslashPath",
                     kTwoSections,
                     67,
                     R"({"FileName":"$WINFILE","Section":"T"})",
                     {},
                     kBom + "[S]\na=1\nb=2\n\n"},
        TMessageCase{"MissingSectionLeavesTheFile", kTwoSections, 67, R"({"FileName":"$FILE","Section":"Q"})", {}},
        TMessageCase{"EraseWithoutSection", kTwoSections, 67, R"({"FileName":"$FILE"})", {}},
        TMessageCase{"DeleteInMissingFile",
                     std::nullopt,
                     66,
                     R"({"FileName":"$FILE","Section":"S","NameOrIdent":"a"})",
                     {},
                     std::nullopt}),
    [](const testing::TestParamInfo<TMessageCase>& info) { return info.param.Name; });

// Messages 68 and 69 answer whenever a file name is sent. A missing file, or a name that is absent
// or not sent, gives false rather than an error; without FileName there is no answer at all. GUID
// comes back only if the request had one, so the page can match answer and question.
INSTANTIATE_TEST_SUITE_P(
    Exists, IniMessageTest,
    testing::Values(TMessageCase{"SectionExists",
                                 kTwoSections,
                                 68,
                                 R"({"FileName":"$FILE","Section":"t","GUID":"g"})",
                                 {R"({"MessageID":68,"MessageData":{"GUID":"g","Result":true}})"}},
                    TMessageCase{"SectionMissing",
                                 kTwoSections,
                                 68,
                                 R"({"FileName":"$FILE","Section":"Q"})",
                                 {R"({"MessageID":68,"MessageData":{"Result":false}})"}},
                    TMessageCase{"SectionNotSent",
                                 kTwoSections,
                                 68,
                                 R"({"FileName":"$FILE","GUID":"g"})",
                                 {R"({"MessageID":68,"MessageData":{"GUID":"g","Result":false}})"}},
                    TMessageCase{"SectionInMissingFile",
                                 std::nullopt,
                                 68,
                                 R"({"FileName":"$FILE","Section":"S"})",
                                 {R"({"MessageID":68,"MessageData":{"Result":false}})"},
                                 std::nullopt},
                    TMessageCase{"ValueExists",
                                 kTwoSections,
                                 69,
                                 R"({"FileName":"$FILE","Section":"S","NameOrIdent":"B","GUID":"g"})",
                                 {R"({"MessageID":69,"MessageData":{"GUID":"g","Result":true}})"}},
                    TMessageCase{"ValueInOtherSection",
                                 kTwoSections,
                                 69,
                                 R"({"FileName":"$FILE","Section":"T","NameOrIdent":"a"})",
                                 {R"({"MessageID":69,"MessageData":{"Result":false}})"}},
                    TMessageCase{"ValueNameNotSent",
                                 kTwoSections,
                                 69,
                                 R"({"FileName":"$FILE","Section":"S","GUID":"g"})",
                                 {R"({"MessageID":69,"MessageData":{"GUID":"g","Result":false}})"}},
                    TMessageCase{"ValueSectionNotSent",
                                 kTwoSections,
                                 69,
                                 R"({"FileName":"$FILE","NameOrIdent":"a"})",
                                 {R"({"MessageID":69,"MessageData":{"Result":false}})"}},
                    TMessageCase{
                        "ExistsWithoutFileNameIgnored", kTwoSections, 69, R"({"Section":"S","NameOrIdent":"a"})", {}}),
    [](const testing::TestParamInfo<TMessageCase>& info) { return info.param.Name; });

// For tests that post several requests or look at stderr, which a table row can't express.
class IniMessagesTest : public IniMessagesFixture {};

// The stored date is readable, yet the request still fails: the default has to be valid even when
// it wouldn't be needed.
TEST_F(IniMessagesTest, DateDefaultMustBeAnIsoText) {
    test::WriteBytes(File(), kSettings);
    // The first round sends no Default at all, the second one that isn't a date; both must be
    // refused alike.
    for (const char* defaultKey : {"", R"(,"Default":"yesterday")"}) {
        EXPECT_THAT(test::CapturedStderr([&] {
                        PostFor(bridge::NM_INI_READ,
                                R"("Section":"Main","NameOrIdent":"When","Type":2)" + std::string(defaultKey));
                    }),
                    test::FailureReport(bridge::NM_INI_READ, "is not a date-time")) << defaultKey;
    }
    // Checked once after both rounds, so neither refused request may have sent an answer.
    EXPECT_TRUE(TakeSent().empty());
}

// The refusal has to come before the file is touched, and the message quotes the offending value.
TEST_F(IniMessagesTest, DateValueMustBeAnIsoText) {
    test::WriteBytes(File(), kSettings);
    EXPECT_THAT(test::CapturedStderr([&] {
                    PostFor(bridge::NM_INI_WRITE, R"("Section":"Main","NameOrIdent":"When","Type":3,"Value":"now")");
                }),
                test::FailureReport(bridge::NM_INI_WRITE, R"("now" is not a date-time)"));
    // Equal bytes, comment line included, mean that no write took place.
    EXPECT_EQ(FileContent(), kSettings);
}

TEST_F(IniMessagesTest, FailedWriteBackReachesTheDispatcher) {
    // The directory "missing" is never created, so writing a file inside it has to fail.
    const std::string missing = (dir / "missing" / "a.ini").string();
    EXPECT_THAT(test::CapturedStderr([&] {
                    // Builds the request by hand because PostFor would insert the fixture's own
                    // path.
                    Post(bridge::NM_INI_WRITE,
                         R"({"FileName":")" + missing + R"(","Section":"S","NameOrIdent":"k","Type":7,"Value":"v"})");
                }),
                test::FailureReport(bridge::NM_INI_WRITE, "Cannot write the file \"" + missing));
    // Reads and questions write nothing back, so they still answer.
    Post(bridge::NM_INI_SECTION_EXISTS, R"({"FileName":")" + missing + R"(","Section":"S"})");
    // Just the answer to the question is there, so the failed write sent nothing to the page.
    EXPECT_EQ(TakeSent(), std::vector<std::string>{R"({"MessageID":68,"MessageData":{"Result":false}})"});
}

TEST_F(IniMessagesTest, FullDiskKeepsTheOldFile) {
    // Has to come before the limit is set, as this text is itself longer than 64 bytes.
    test::WriteBytes(File(), kSettings);
    {
        // Stands in for a full disk. The rewritten settings are well over 64 bytes, so the write
        // breaks off partway. The inner scope ends the limit before the results are checked.
        const test::TFileSizeLimit full(64);
        EXPECT_THAT(test::CapturedStderr([&] {
                        PostFor(bridge::NM_INI_WRITE, R"("Section":"Main","NameOrIdent":"k","Type":7,"Value":"v")");
                    }),
                    test::FailureReport(bridge::NM_INI_WRITE, "Cannot write the file"));
    }
    // The old content must be whole, not cut short, after a write that failed midway.
    EXPECT_EQ(FileContent(), kSettings);
    // Nothing half-written may remain beside the file.
    EXPECT_EQ(EntriesInDir(), 1u);
}

// True is stored as 1, which also reads as an integer. The default 5 differs from 1, so the answer
// can only come from the file, and reading "on" finds the key written as "On".
TEST_F(IniMessagesTest, BooleanReadsBackAsInteger) {
    PostFor(bridge::NM_INI_WRITE, R"("Section":"S","NameOrIdent":"On","Type":1,"Value":true)");
    PostFor(bridge::NM_INI_READ, R"("Section":"S","NameOrIdent":"on","Type":6,"Default":5)");
    EXPECT_EQ(TakeSent(), std::vector<std::string>{Answer64(R"({"Type":6,"Value":1})")});
}

// A burst of requests, posted before any answer is read, is answered whole
// and in the order posted.
TEST_F(IniMessagesTest, BurstOfRequestsIsAnsweredCompletelyAndInOrder) {
    // Large enough that answers lost or swapped under load would show.
    constexpr int kCount = 10000;
    std::vector<std::string> expected;
    for (int i = 0; i < kCount; ++i) {
        // The number goes into both GUID and Default. No file is written in this test, so request
        // 42 must bring back GUID g42 with Value 42, and an answer paired with the wrong request
        // is noticed.
        const std::string guid = "g" + std::to_string(i);
        PostFor(bridge::NM_INI_READ, R"("Section":"S","NameOrIdent":"k","Type":6,"Default":)" + std::to_string(i) +
                                         R"(,"GUID":")" + guid + R"(")");
        expected.push_back(Answer64(R"({"GUID":")" + guid + R"(","Type":6,"Value":)" + std::to_string(i) + "}"));
    }
    // One comparison of the whole list covers the count, the order and the content of the answers.
    EXPECT_EQ(TakeSent(), expected);
}

// The second write must keep the first key, and the deletion must then find it. Only b=2 remains,
// which shows that each request starts from the file as the one before it left it.
TEST_F(IniMessagesTest, EachRequestSeesTheLastWrite) {
    PostFor(bridge::NM_INI_WRITE, R"("Section":"S","NameOrIdent":"a","Type":7,"Value":"1")");
    PostFor(bridge::NM_INI_WRITE, R"("Section":"S","NameOrIdent":"b","Type":7,"Value":"2")");
    PostFor(bridge::NM_INI_DELETE_KEY, R"("Section":"S","NameOrIdent":"a")");
    PostFor(bridge::NM_INI_READ, R"("Section":"S","Type":12)");
    EXPECT_EQ(TakeSent(), std::vector<std::string>{Answer64(R"({"Type":12,"Value":["b=2"]})")});
}

// One value with its stored form in each locale. ReadBack is set where storing loses something: a
// date drops the time of day, a time drops its day, and milliseconds are dropped from both kinds
// of time.
struct TTypedCase {
    const char* Name;
    int Type;
    std::string Value;  // JSON as written and as read back
    std::string StoredInC;
    std::string StoredInGerman;
    std::string ReadBack;  // JSON; the value itself when empty
};

// The parameter is the locale's name. The fixture has already taken the C snapshot, which the test
// then replaces; TearDown takes another afterwards.
class IniTypedLocaleTest : public IniMessagesFixture, public testing::WithParamInterface<std::string> {};

// Every kind through messages 65 and 64, in the file as the locale writes it.
TEST_P(IniTypedLocaleTest, WritesAndReadsEveryKind) {
    // A machine without the locale skips the test instead of failing it.
    if (!services::TakeLocaleSnapshot(GetParam())) GTEST_SKIP() << "locale " << GetParam() << " is not installed";
    // Any parameter other than "C" is held to the German column, so a third locale would need its
    // own expected texts.
    const bool german = GetParam() != "C";
    // German uses a decimal comma and writes the day first with a four-digit year, while integers
    // and bytes look the same in both. The text value contains "=" and ";" to show that only the
    // first "=" splits the line and that a semicolon inside a value doesn't start a comment.
    const TTypedCase cases[] = {
        {"Boolean", 1, "true", "1", "1", ""},
        {"Date", 2, R"("2024-03-05T14:07:09.250Z")", "03/05/24", "05.03.2024", R"("2024-03-05T00:00:00.000Z")"},
        {"DateAndTime", 3, R"("2024-03-05T14:07:09.250Z")", "03/05/24 14:07:09", "05.03.2024 14:07:09",
         R"("2024-03-05T14:07:09.000Z")"},
        {"Float", 4, "3.5", "3.5", "3,5", ""},
        {"NegativeFraction", 4, "-0.001", "-0.001", "-0,001", ""},
        {"LargeInteger", 5, "-9007199254740993", "-9007199254740993", "-9007199254740993", ""},
        {"Integer", 6, "-42", "-42", "-42", ""},
        {"Text", 7, R"("a = b; c")", "a = b; c", "a = b; c", ""},
        {"Time", 8, R"("2024-03-05T14:07:09.250Z")", "14:07:09", "14:07:09", R"("1899-12-30T14:07:09.000Z")"},
        {"Bytes", 9, R"("Hi")", "4869", "4869", ""},
    };
    // Each round overwrites the same key, so the file holds only the current value and can be
    // compared whole.
    for (const TTypedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string type = std::to_string(c.Type);
        PostFor(bridge::NM_INI_WRITE, R"("Section":"S","NameOrIdent":"k","Type":)" + type + R"(,"Value":)" + c.Value);
        EXPECT_EQ(FileContent(), kBom + "[S]\nk=" + (german ? c.StoredInGerman : c.StoredInC) + "\n\n");

        // The same default serves all types: a date type needs a valid one, and it differs from
        // every expected value, so an answer that fell back to it would fail.
        PostFor(bridge::NM_INI_READ,
                R"("Section":"S","NameOrIdent":"k","Type":)" + type + R"(,"Default":"1999-01-01T00:00:00.000Z")");
        const std::string value = c.ReadBack.empty() ? c.Value : c.ReadBack;
        // Only Type 9 reports a byte count; "Hi" is stored as 4869, two bytes, hence 2.
        const std::string result = c.Type == 9 ? R"("Result":2,)" : "";
        // Exactly one answer per round: the read's, as the write sends none.
        EXPECT_EQ(TakeSent(), std::vector<std::string>{
                                  Answer64(R"({"Type":)" + type + "," + result + R"("Value":)" + value + "}")});
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, IniTypedLocaleTest, testing::Values("C", "de_DE.UTF-8"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // "de_DE.UTF-8" can't be used as a test name because of its dot and
                             // hyphen, so a plain word replaces it.
                             return info.param == "C" ? std::string("C") : std::string("German");
                         });

}  // namespace
