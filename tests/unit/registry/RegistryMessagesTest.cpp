/*
 * Sends the registry messages 70 to 79 as JSON text and checks both the JSON answers and the ini
 * files left in the current directory. A handle is opened under a GUID with 75, then reads (70),
 * writes (71), deletes (74) or looks for (79) values, and is released with 76 or 77, which is when
 * changes reach the disk. Messages 72, 73 and 78 create, delete and test key files without an open
 * handle. Steps build on each other within a test, because handles and files outlast a message.
 */
#include "unit/ini/IniFixture.h"

#include "bridge/Protocol.h"
#include "json/DateTimeText.h"
#include "json/Parser.h"

#include <unistd.h>

#include <optional>

using namespace corvane;

namespace {

// Starts a file that a handle has written back. The files laid down by the tests lack it, so its
// presence also proves a rewrite.
const std::string kBom = "\xEF\xBB\xBF";

// A page with the registry handlers, running in a fresh current directory
// where the key files live.
class RegistryFixture : public test::LocalePageFixture {
protected:

    // The handlers find key files relative to the process's current directory, so the test must
    // move into dir. The old directory is recorded before the switch, or TearDown could not
    // return.
    void SetUp() override {
        test::LocalePageFixture::SetUp();
        FOldDirectory = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }

    // The connector goes first, while the current directory is still dir: its destruction writes
    // back handles that are still open, and after the switch their files would land in the old
    // directory.
    void TearDown() override {
        connector.reset();
        std::filesystem::current_path(FOldDirectory);
        test::LocalePageFixture::TearDown();
    }

    // Posts and expects exactly these messages (compact JSON) in answer.
    void Expect(int messageId, const std::string& data, const std::vector<std::string>& sent) {
        // The helper is called from many places, so a failure needs the message and its data to
        // show which step broke.
        SCOPED_TRACE(std::to_string(messageId) + " " + data);
        Post(messageId, data);
        // The whole list is compared, so an empty `sent` demands silence, and an extra answer
        // fails as much as a missing one.
        EXPECT_EQ(TakeSent(), sent);
    }

    // The arguments are pasted into the JSON unescaped: a backslash in the key must arrive
    // doubled, and `more` must bring its own leading comma. With CanCreate true the opening
    // succeeds even without a key file.
    void Open(const std::string& guid, const std::string& key, const std::string& more = "") {
        Expect(bridge::NM_REG_KEY_OPEN,
               R"({"GUID":")" + guid + R"(","Key":")" + key + R"(","CanCreate":true)" + more + "}",
               {Answer(75, guid, true)});
    }

    static std::string Message(int messageId, const std::string& data) { return fakes::MessageText(messageId, data); }
    // Answers are compared as text, so the order of the keys, GUID before Result, is part of what
    // is expected.
    static std::string Answer(int messageId, const std::string& guid, bool result) {
        return Message(messageId, R"({"GUID":")" + guid + R"(","Result":)" + (result ? "true" : "false") + "}");
    }
    static std::string Plain(int messageId, const std::string& guid) {
        return Message(messageId, R"({"GUID":")" + guid + R"("})");
    }
    // Message 80 carries only the GUID, so the page cannot tell from it which request was refused
    // or whether the handle or its access was the reason.
    static std::string Reject(const std::string& guid) { return Plain(80, guid); }

    // A missing file gives nullopt and an empty one gives "", a difference needed where message 72
    // creates a file of no bytes.
    std::optional<std::string> KeyFile(const std::string& name) const {
        if (!std::filesystem::exists(dir / name)) return std::nullopt;
        return test::ReadBytes(dir / name);
    }

private:
    // The current directory belongs to the whole process, so later tests would inherit it if it
    // were not put back.
    std::filesystem::path FOldDirectory;
};

// Holds the tests without parameters; the TEST_P suites need a parameter type and so derive their
// own classes from RegistryFixture.
class RegistryTest : public RegistryFixture {};

// A refused opening still occupies its GUID. The second 75 would be allowed to create the key, yet
// it fails until 77 has freed "h"; the third then succeeds.
TEST_F(RegistryTest, HandleOpensOnceUntilDestroyed) {
    Expect(75, R"({"GUID":"h","Key":"Soft\\Missing","CanCreate":false})", {Answer(75, "h", false)});
    Expect(75, R"({"GUID":"h","Key":"Soft\\Missing","CanCreate":true})", {Answer(75, "h", false)});
    Expect(70, R"({"GUID":"h","NameOrIdent":"v","Type":7})", {Reject("h")});
    Expect(77, R"({"GUID":"h"})", {});
    Expect(75, R"({"GUID":"h","Key":"Soft\\Missing","CanCreate":true})", {Answer(75, "h", true)});
    EXPECT_EQ(KeyFile("Missing.ini"), std::nullopt) << "opening creates no file";

    // A successful write is silent; only a refused one is answered, with message 80.
    Expect(71, R"({"GUID":"h","NameOrIdent":"v","Type":7,"Value":"x"})", {});
    EXPECT_EQ(KeyFile("Missing.ini"), std::nullopt) << "writes wait for the handle's release";
    // 76 writes the changes back and answers, but keeps the GUID occupied, whereas 77 gives no
    // answer and frees it.
    Expect(76, R"({"GUID":"h"})", {Plain(76, "h")});
    EXPECT_EQ(KeyFile("Missing.ini"), kBom + "[Missing]\nv=x\n\n");

    Expect(70, R"({"GUID":"h","NameOrIdent":"v","Type":7})", {Reject("h")});
    Expect(79, R"({"GUID":"h","NameOrIdent":"v"})", {Reject("h")});
    // A closed handle still holds its GUID.
    Expect(75, R"({"GUID":"h","Key":"Missing","CanCreate":true})", {Answer(75, "h", false)});
}

// Both keys must be present. "a" fails although K.ini exists, because CanCreate is absent, while
// "c" succeeds with CanCreate false because the file is there. Without a GUID there is nothing to
// address an answer to, so none is sent.
TEST_F(RegistryTest, OpeningNeedsKeyAndCanCreate) {
    test::WriteBytes(dir / "K.ini", "[K]\n");
    Expect(75, R"({"GUID":"a","Key":"K"})", {Answer(75, "a", false)});
    Expect(75, R"({"GUID":"b","CanCreate":true})", {Answer(75, "b", false)});
    Expect(75, R"({"GUID":"c","Key":"K","CanCreate":false})", {Answer(75, "c", true)});
    Expect(75, R"({"Key":"K","CanCreate":true})", {});
}

// Only the last level of a path names the file and its section: Soft\Corvane\Key and Other\Key
// both lead to section [Key] of Key.ini. Value names ignore case as well, so "V" reads what was
// written as "v".
TEST_F(RegistryTest, PathsEndingInTheSameLevelShareFileAndSection) {
    Open("a", R"(Soft\\Corvane\\Key)");
    Expect(71, R"({"GUID":"a","NameOrIdent":"v","Type":6,"Value":5})", {});
    Expect(76, R"({"GUID":"a"})", {Plain(76, "a")});
    Expect(75, R"({"GUID":"b","Key":"Other\\Key","CanCreate":false})", {Answer(75, "b", true)});
    Expect(70, R"({"GUID":"b","NameOrIdent":"V","Type":6})", {Message(70, R"({"GUID":"b","Type":6,"Value":5})")});
    EXPECT_EQ(KeyFile("Key.ini"), kBom + "[Key]\nv=5\n\n");
}

// An answer repeats the GUID as the request spelled it, not as the handle was opened: opened as
// "AbC-1" and asked as "ABC-1", it answers "ABC-1".
TEST_F(RegistryTest, GuidsMatchWithoutAsciiCase) {
    Open("AbC-1", "K");
    Expect(71, R"({"GUID":"abc-1","NameOrIdent":"v","Type":7,"Value":"x"})", {});
    Expect(70, R"({"GUID":"ABC-1","NameOrIdent":"v","Type":7})",
           {Message(70, R"({"GUID":"ABC-1","Type":7,"Value":"x"})")});
    Expect(75, R"({"GUID":"aBc-1","Key":"K","CanCreate":true})", {Answer(75, "aBc-1", false)});
}

TEST_F(RegistryTest, UnknownHandlesAreRejected) {
    // The first round runs before any handle was opened, the second with an unrelated one open;
    // the answers must not differ.
    for (const bool partExists : {false, true}) {
        if (partExists) Open("other", "K");
        Expect(70, R"({"GUID":"x","Type":7})", {Reject("x")});
        Expect(71, R"({"GUID":"x","Type":7,"Value":"v"})", {Reject("x")});
        Expect(74, R"({"GUID":"x","NameOrIdent":"v"})", {Reject("x")});
        Expect(79, R"({"GUID":"x","NameOrIdent":"v"})", {Reject("x")});
        // Closing an unknown handle is answered like a normal close and destroying one stays
        // silent, so neither tells the page that the handle did not exist.
        Expect(76, R"({"GUID":"x"})", {Plain(76, "x")});
        Expect(77, R"({"GUID":"x"})", {});
    }
}

TEST_F(RegistryTest, RequestsWithoutGuidAreIgnored) {
    Open("h", "K");
    // The data holds the other keys these messages use, which leaves the missing GUID as the only
    // reason for silence.
    for (int messageId = 70; messageId <= 79; ++messageId)
        Expect(messageId, R"({"Key":"K","NameOrIdent":"v","Type":7,"Value":"x","CanCreate":true})", {});
    // Closing "h" would flush a change that had wrongly been booked on it. The missing file also
    // shows that message 72 created nothing in the loop.
    Expect(76, R"({"GUID":"h"})", {Plain(76, "h")});
    EXPECT_EQ(KeyFile("K.ini"), std::nullopt) << "nothing was written";
}

struct TAccessCase {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* Name;
    // Appended to the opening message after its last key, so a text that is not empty starts with
    // a comma.
    std::string Access;  // the "Access" key, or empty
    bool CanRead;
    bool CanWrite;  // also deleting values
};

class RegistryAccessTest : public RegistryFixture, public testing::WithParamInterface<TAccessCase> {};

TEST_P(RegistryAccessTest, CodesForbidReadingOrWriting) {
    // Two values, so that writing and deleting leave separate traces: v is overwritten and w is
    // deleted.
    const std::string stored = "[K]\nv=1\nw=2\n";
    test::WriteBytes(dir / "K.ini", stored);
    Open("h", "K", GetParam().Access);

    // The access code does not stop the handle from opening; it takes effect at the single read,
    // write or delete, each refused with message 80.
    Expect(70, R"({"GUID":"h","NameOrIdent":"v","Type":6})",
           {GetParam().CanRead ? Message(70, R"({"GUID":"h","Type":6,"Value":1})") : Reject("h")});
    Expect(71, R"({"GUID":"h","NameOrIdent":"v","Type":6,"Value":7})",
           GetParam().CanWrite ? std::vector<std::string>{} : std::vector<std::string>{Reject("h")});
    Expect(74, R"({"GUID":"h","NameOrIdent":"w"})", {GetParam().CanWrite ? Answer(74, "h", true) : Reject("h")});
    // Asking whether a value exists is never forbidden.
    Expect(79, R"({"GUID":"h","NameOrIdent":"w"})", {Answer(79, "h", !GetParam().CanWrite)});
    Expect(76, R"({"GUID":"h"})", {Plain(76, "h")});

    // With writing allowed, w is gone and v is 7. Otherwise the file keeps its exact bytes without
    // the mark, since releasing an unchanged handle does not rewrite it.
    EXPECT_EQ(KeyFile("K.ini"), GetParam().CanWrite ? kBom + "[K]\nv=7\n\n" : stored);
}

// Of these codes only 131097 forbids writing and only 131078 forbids reading. A code such as 1
// restricts nothing, just like leaving the key out.
INSTANTIATE_TEST_SUITE_P(Codes, RegistryAccessTest,
                         testing::Values(TAccessCase{"Read", R"(,"Access":131097)", true, false},
                                         TAccessCase{"Write", R"(,"Access":131078)", false, true},
                                         TAccessCase{"AllAccess", R"(,"Access":983103)", true, true},
                                         TAccessCase{"NotGiven", "", true, true},
                                         TAccessCase{"OtherCode", R"(,"Access":1)", true, true}),
                         [](const testing::TestParamInfo<TAccessCase>& info) { return info.param.Name; });

struct TValueCase {
    const char* Name;
    int Type;
    // Pasted behind a comma that the test supplies, unlike ReadKeys, which brings its own.
    std::string WriteKeys;              // "Value" and "BufferSize" of the write
    std::optional<std::string> Stored;  // the stored text; none: nothing written
    std::string ReadKeys;               // more keys of the read
    // Raw JSON, so an expected text includes its quotes.
    std::optional<std::string> Read;    // the "Value" answered; none: left out
};

class RegistryValueTest : public RegistryFixture, public testing::WithParamInterface<TValueCase> {};

TEST_P(RegistryValueTest, WritesAndReadsBack) {
    const TValueCase& c = GetParam();
    const std::string type = std::to_string(c.Type);
    Open("h", "K");
    // The write stays silent even if the type is unsupported or the value cannot be converted;
    // that nothing was stored shows only in the later read and in the file.
    Expect(71, R"({"GUID":"h","NameOrIdent":"v","Type":)" + type + "," + c.WriteKeys + "}", {});
    // This read comes before the release, so it is answered from the handle's memory and not from
    // the file. The type is echoed even when no value can be given.
    Expect(70, R"({"GUID":"h","NameOrIdent":"v","Type":)" + type + c.ReadKeys + "}",
           {Message(70, R"({"GUID":"h","Type":)" + type + (c.Read ? R"(,"Value":)" + *c.Read : "") + "}")});
    Expect(76, R"({"GUID":"h"})", {Plain(76, "h")});
    // Where nothing was stored the handle is unchanged, and its release must not create a file.
    EXPECT_EQ(KeyFile("K.ini"), c.Stored ? std::optional(kBom + "[K]\nv=" + *c.Stored + "\n\n") : std::nullopt);
}

// Dates are stored as month/day/two-digit year and lose their milliseconds; a time alone reads
// back on 1899-12-30. Bytes are stored as hex, cut to BufferSize: [1,2,255] with 2 becomes 0102. A
// read answers the stored length first, then at most BufferSize bytes, padded with zeros: 0102
// read with 4 gives [2,1,2,0,0], and 0102FF read with 1 gives [3,1]. Type 15 is written as a
// date-time but read as a number, and since "03/05/24 14:07:09" is no number the answer is 0.
INSTANTIATE_TEST_SUITE_P(
    Types, RegistryValueTest,
    testing::Values(
        TValueCase{"Boolean", 1, R"("Value":true)", "1", "", "true"},
        TValueCase{"Date", 2, R"("Value":"2024-03-05T14:07:09.250Z")", "03/05/24", "", R"("2024-03-05T00:00:00.000Z")"},
        TValueCase{"DateAndTime", 3, R"("Value":"2024-03-05T14:07:09.250Z")", "03/05/24 14:07:09", "",
                   R"("2024-03-05T14:07:09.000Z")"},
        TValueCase{"Float", 4, R"("Value":3.5)", "3.5", "", "3.5"},
        TValueCase{"LargeIntegerUnsupported", 5, R"("Value":5)", std::nullopt, "", std::nullopt},
        TValueCase{"Integer", 6, R"("Value":-42)", "-42", "", "-42"},
        TValueCase{"Text", 7, R"("Value":"a=b")", "a=b", "", R"("a=b")"},
        TValueCase{"Time", 8, R"("Value":"2024-03-05T14:07:09.250Z")", "14:07:09", "", R"("1899-12-30T14:07:09.000Z")"},
        TValueCase{"BytesCutToBufferSize", 9, R"("Value":[1,2,255],"BufferSize":2)", "0102", R"(,"BufferSize":4)",
                   "[2,1,2,0,0]"},
        TValueCase{"BytesReadCut", 9, R"("Value":[1,2,255],"BufferSize":3)", "0102FF", R"(,"BufferSize":1)", "[3,1]"},
        TValueCase{"BytesBufferBeyondArray", 9, R"("Value":[171],"BufferSize":9)", "AB", R"(,"BufferSize":0)", "[1]"},
        TValueCase{"BytesReadWithoutBufferSize", 9, R"("Value":[1],"BufferSize":1)", "01", "", std::nullopt},
        TValueCase{"BytesWithoutBufferSize", 9, R"("Value":[1])", std::nullopt, "", std::nullopt},
        TValueCase{"BytesNotAnArray", 9, R"("Value":"01","BufferSize":1)", std::nullopt, "", std::nullopt},
        TValueCase{"BytesOutOfRange", 9, R"("Value":[256],"BufferSize":1)", std::nullopt, "", std::nullopt},
        TValueCase{"SectionListUnsupported", 10, R"("Value":"x")", std::nullopt, "", std::nullopt},
        TValueCase{"ExpandStringWrittenAsText", 14, R"("Value":"%HOME%")", "%HOME%", "", std::nullopt},
        TValueCase{"CurrencyWrittenAsDateTimeReadAsFloat", 15, R"("Value":"2024-03-05T14:07:09.250Z")",
                   "03/05/24 14:07:09", "", "0"},
        TValueCase{"IntegerNotConvertible", 6, R"("Value":"many")", std::nullopt, "", "0"},
        TValueCase{"MissingValue", 7, R"("NoValue":1)", std::nullopt, "", R"("")"},
        TValueCase{"UnknownType", 20, R"("Value":1)", std::nullopt, "", std::nullopt}),
    [](const testing::TestParamInfo<TValueCase>& info) { return info.param.Name; });

// Texts that no write here produced must still be readable. "$10" is hexadecimal and gives 16, and
// "oops" falls back to false or 0 instead of being left out.
TEST_F(RegistryTest, StoredTextsReadAsTheirTypes) {
    test::WriteBytes(dir / "K.ini", "[K]\nb=0\nf=2.5\nh=$10\nx=oops\n");
    Open("h", "K");
    // `value` is inserted as raw JSON, so numbers and booleans are passed without quotes.
    const auto read = [&](const char* name, int type, const std::string& value) {
        Expect(70, R"({"GUID":"h","NameOrIdent":")" + std::string(name) + R"(","Type":)" + std::to_string(type) + "}",
               {Message(70, R"({"GUID":"h","Type":)" + std::to_string(type) + R"(,"Value":)" + value + "}")});
    };
    read("b", 1, "false");
    read("x", 1, "false");
    read("f", 15, "2.5");
    read("h", 6, "16");
    read("x", 6, "0");
    read("x", 4, "0");
}

TEST_F(RegistryTest, MissingDatesReadAsNow) {
    Open("h", "K");
    for (const int type : {2, 3, 8}) {
        // The clock is read on both sides of the request, since the exact moment of the answer
        // cannot be known.
        const json::TDateTime before = json::Now();
        Post(70, R"({"GUID":"h","NameOrIdent":"missing","Type":)" + std::to_string(type) + "}");
        const json::TDateTime after = json::Now();
        const std::vector<std::string> sent = TakeSent();
        // Stops here if there is no answer, as the next line indexes the list.
        ASSERT_EQ(sent.size(), 1u);
        const std::optional<json::Value> message = json::Parse(sent[0]);
        ASSERT_TRUE(message);
        const json::Value* value = message->find("MessageData")->find("Value");
        ASSERT_TRUE(value && value->isString()) << sent[0];
        const json::TDateTime answered = json::TextToDateTime(value->text());
        // The answer has passed through text, which drops what is finer than a millisecond.
        // `before` takes the same way, or an answer from the same millisecond could seem to lie
        // before it. The check covers type 8 too: a missing time comes with today's date, not with
        // 1899-12-30.
        EXPECT_GE(answered, json::TextToDateTime(json::DateTimeToText(before)));
        EXPECT_LE(answered, after);
    }
}

// A read without a type is neither rejected nor guessed at: message 70 comes back without Type and
// Value.
TEST_F(RegistryTest, ReadWithoutTypeAnswersGuidOnly) {
    Open("h", "K");
    Expect(70, R"({"GUID":"h","NameOrIdent":"v"})", {Plain(70, "h")});
}

TEST_F(RegistryTest, DateValueMustBeAnIsoText) {
    Open("h", "K");
    // Unlike an integer that cannot be converted, a malformed date is reported on stderr with the
    // message's number, and the page gets no answer.
    EXPECT_THAT(test::CapturedStderr([&] { Post(71, R"({"GUID":"h","NameOrIdent":"v","Type":3,"Value":"soon"})"); }),
                test::FailureReport(71, R"("soon" is not a date-time)"));
    EXPECT_TRUE(TakeSent().empty());
    // The failed write must not leave a half-made value behind.
    Expect(79, R"({"GUID":"h","NameOrIdent":"v"})", {Answer(79, "h", false)});
}

// The first request deletes "v" under the name "V", so the second finds nothing. A deletion counts
// as a change, and destroying the handle writes the file with its section header left but empty.
TEST_F(RegistryTest, ValueDeleteAnswersWhetherItExisted) {
    test::WriteBytes(dir / "K.ini", "[K]\nv=1\n");
    Open("h", "K");
    Expect(74, R"({"GUID":"h","NameOrIdent":"V"})", {Answer(74, "h", true)});
    Expect(74, R"({"GUID":"h","NameOrIdent":"v"})", {Answer(74, "h", false)});
    Expect(77, R"({"GUID":"h"})", {});
    EXPECT_EQ(KeyFile("K.ini"), kBom + "[K]\n\n");
}

// The GUID is merely echoed here: "g" is never opened, and the same one serves each request.
TEST_F(RegistryTest, KeyFilesCreatedDeletedAndTested) {
    Expect(78, R"({"GUID":"g","Key":"Soft\\K"})", {Answer(78, "g", false)});
    Expect(72, R"({"GUID":"g","Key":"Soft\\K"})", {Answer(72, "g", true)});
    // A new key file has no bytes at all, neither the mark nor a section.
    EXPECT_EQ(KeyFile("K.ini"), "");
    test::WriteBytes(dir / "K.ini", "[K]\nv=1\n");
    Expect(72, R"({"GUID":"g","Key":"K"})", {Answer(72, "g", true)});
    EXPECT_EQ(KeyFile("K.ini"), "[K]\nv=1\n") << "an existing key file is left as it is";
    Expect(78, R"({"GUID":"g","Key":"Other\\K"})", {Answer(78, "g", true)});
    Expect(73, R"({"GUID":"g","Key":"K"})", {Answer(73, "g", true)});
    EXPECT_EQ(KeyFile("K.ini"), std::nullopt);
    Expect(73, R"({"GUID":"g","Key":"K"})", {Answer(73, "g", false)});
    Expect(78, R"({"GUID":"g","Key":"K"})", {Answer(78, "g", false)});
}

TEST_F(RegistryTest, KeyMessagesWithoutKey) {
    Expect(72, R"({"GUID":"g"})", {Answer(72, "g", false)});
    Expect(73, R"({"GUID":"g"})", {Answer(73, "g", false)});
    // Creating without a key must fail outright and not fall back to the empty key, which would
    // leave ".ini" behind.
    EXPECT_EQ(EntriesInDir(), 0u);
    // Testing without a key tests the empty key, whose file is ".ini".
    Expect(78, R"({"GUID":"g"})", {Answer(78, "g", false)});
    test::WriteBytes(dir / ".ini", "");
    Expect(78, R"({"GUID":"g"})", {Answer(78, "g", true)});
}

TEST_F(RegistryTest, DirectoriesAreNoKeyFiles) {
    // The directory is left empty on purpose, because std::filesystem::remove deletes empty
    // directories too; a delete that did not check the kind of entry would succeed.
    std::filesystem::create_directory(dir / "D.ini");
    Expect(78, R"({"GUID":"g","Key":"D"})", {Answer(78, "g", false)});
    // Creating fails although no key file exists, since the name is already taken by the
    // directory.
    Expect(72, R"({"GUID":"g","Key":"D"})", {Answer(72, "g", false)});
    Expect(73, R"({"GUID":"g","Key":"D"})", {Answer(73, "g", false)});
    EXPECT_TRUE(std::filesystem::is_directory(dir / "D.ini"));
}

class RegistryRefusedKeyTest : public RegistryFixture, public testing::WithParamInterface<std::string> {};

// Key names that would reach another folder are refused as if no key file existed.
TEST_P(RegistryRefusedKeyTest, NamesOutsideTheCurrentDirectory) {
    // A real file waits at the forbidden place, so the answer false means that the name was
    // refused and not merely that nothing was found.
    std::filesystem::create_directory(dir / "sub");
    test::WriteBytes(dir / "sub" / "victim.ini", "[victim]\nv=1\n");
    const std::string key = R"(,"Key":")" + GetParam() + R"(")";
    Expect(78, R"({"GUID":"g")" + key + "}", {Answer(78, "g", false)});
    // Refused despite CanCreate being true. The GUID is occupied all the same, hence the 77
    // further down.
    Expect(75, R"({"GUID":"g","CanCreate":true)" + key + "}", {Answer(75, "g", false)});
    Expect(71, R"({"GUID":"g","NameOrIdent":"v","Type":7,"Value":"x"})", {Reject("g")});
    Expect(72, R"({"GUID":"g")" + key + "}", {Answer(72, "g", false)});
    Expect(73, R"({"GUID":"g")" + key + "}", {Answer(73, "g", false)});
    Expect(77, R"({"GUID":"g"})", {});
    EXPECT_EQ(test::ReadBytes(dir / "sub" / "victim.ini"), "[victim]\nv=1\n");
    // The one entry is "sub" itself.
    EXPECT_EQ(EntriesInDir(), 1u) << "nothing was created here";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), {}), 1);
}

// The second key decodes to Soft\"sub\victim", with a backslash inside the quotes, and the third
// hides forward slashes in its last level. The others end in a dot name or use a plain slash.
INSTANTIATE_TEST_SUITE_P(Keys, RegistryRefusedKeyTest,
                         testing::Values(R"(sub/victim)", R"(Soft\\\"sub\\victim\")", R"(Soft\\x/../sub/victim)",
                                         R"(Soft\\..)", R"(Soft\\.)", R"(..)"));

TEST_F(RegistryTest, ConnectorDestructionWritesBackOpenHandles) {
    Open("a", "A");
    Open("b", "B");
    Expect(71, R"({"GUID":"a","NameOrIdent":"v","Type":7,"Value":"1"})", {});
    Expect(76, R"({"GUID":"b"})", {Plain(76, "b")});
    EXPECT_EQ(KeyFile("A.ini"), std::nullopt);
    // Stands for the end of a page that never released its handle "a"; the change has to reach
    // A.ini without any message.
    connector.reset();
    EXPECT_EQ(KeyFile("A.ini"), kBom + "[A]\nv=1\n\n");
    EXPECT_EQ(KeyFile("B.ini"), std::nullopt) << "an unchanged key is not written";
}

TEST_F(RegistryTest, DestroyWritesBackAndFreesTheGuid) {
    Open("h", "K");
    Expect(71, R"({"GUID":"h","NameOrIdent":"v","Type":7,"Value":"1"})", {});
    Expect(77, R"({"GUID":"h"})", {});
    EXPECT_EQ(KeyFile("K.ini"), kBom + "[K]\nv=1\n\n");
    Expect(70, R"({"GUID":"h","NameOrIdent":"v","Type":7})", {Reject("h")});
    // Opening expects true, which is possible only because 77 gave the GUID back.
    Open("h", "K");
}

// Each handle works on its own copy, taken when it was opened, and writes the whole file. "two"
// never saw a=1, so its release replaces the file and the value is lost; nothing is merged.
TEST_F(RegistryTest, TheHandleReleasedLastDecides) {
    Open("one", "K");
    Open("two", "K");
    Expect(71, R"({"GUID":"one","NameOrIdent":"a","Type":7,"Value":"1"})", {});
    Expect(71, R"({"GUID":"two","NameOrIdent":"b","Type":7,"Value":"2"})", {});
    Expect(76, R"({"GUID":"one"})", {Plain(76, "one")});
    EXPECT_EQ(KeyFile("K.ini"), kBom + "[K]\na=1\n\n");
    Expect(76, R"({"GUID":"two"})", {Plain(76, "two")});
    EXPECT_EQ(KeyFile("K.ini"), kBom + "[K]\nb=2\n\n");
}

// The handle still answers from the content it read at opening. Its change to w makes the release
// write everything it holds, so v returns along with the file.
TEST_F(RegistryTest, DeletedKeyComesBackFromAnOpenHandle) {
    test::WriteBytes(dir / "K.ini", "[K]\nv=1\n");
    Open("h", "K");
    Expect(73, R"({"GUID":"g","Key":"K"})", {Answer(73, "g", true)});
    Expect(70, R"({"GUID":"h","NameOrIdent":"v","Type":6})", {Message(70, R"({"GUID":"h","Type":6,"Value":1})")});
    Expect(71, R"({"GUID":"h","NameOrIdent":"w","Type":6,"Value":2})", {});
    Expect(76, R"({"GUID":"h"})", {Plain(76, "h")});
    EXPECT_EQ(KeyFile("K.ini"), kBom + "[K]\nv=1\nw=2\n\n");
}

// A failed write-back reaches the dispatcher; the file stays whole and the
// handle keeps its changes for the next attempt.
TEST_F(RegistryTest, FailedWriteBackKeepsFileAndChanges) {
    const std::string stored = "[K]\nv=1\n";
    test::WriteBytes(dir / "K.ini", stored);
    Open("h", "K");
    // Longer than the limit of 1024 bytes set below, so the write-back cannot fit.
    const std::string big(4096, 'x');
    Expect(71, R"({"GUID":"h","NameOrIdent":"v","Type":7,"Value":")" + big + R"("})", {});
    {
        // The inner block confines the limit to the failing attempts; the last release needs to
        // write the full value.
        const test::TFileSizeLimit full(1024);
        // Both ways of releasing must fail without losing the handle. 77 in particular may not
        // free the GUID, or the read that follows would be rejected.
        for (const int id : {76, 77}) {
            EXPECT_THAT(test::CapturedStderr([&] { Post(id, R"({"GUID":"h"})"); }),
                        test::FailureReport(id, "Cannot write the file"));
        }
    }
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(KeyFile("K.ini"), stored);
    // Only K.ini remains, so a failed attempt leaves no partial file beside it.
    EXPECT_EQ(EntriesInDir(), 1u);

    Expect(70, R"({"GUID":"h","NameOrIdent":"v","Type":7})",
           {Message(70, R"({"GUID":"h","Type":7,"Value":")" + big + R"("})")});
    Expect(76, R"({"GUID":"h"})", {Plain(76, "h")});
    EXPECT_EQ(KeyFile("K.ini"), kBom + "[K]\nv=" + big + "\n\n");
}

}  // namespace
