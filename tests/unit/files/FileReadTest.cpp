/*
 * Checks how a file is read for the page, either as text or as Base64 bytes. A table of cases
 * writes a file, posts one load request and compares both places an answer can go: a sent message
 * or the answer slot of the bridge object. The tests after the table cover requests that are
 * ignored, names with backslashes and reads that fail.
 */
#include "FilesFixture.h"

#include "bridge/Protocol.h"

#include <sys/stat.h>

#include <optional>

using namespace corvane;
using test::ReadBytes;
using test::WriteBytes;
using namespace std::string_literals;

namespace {

struct TReadCase {
    const char* Name;
    std::optional<std::string> Content;  // none: nothing at the path; "/": a folder there
    // This and the next field are put into the request without quotes, so they must be JSON
    // literals such as true or false.
    const char* IsString;
    const char* IsAsync;
    std::string ExpectedMessage;  // empty: none sent
    std::string ExpectedSlot;     // the StringListMessage answer slot
};

class FileReadTest : public test::FilesFixture, public testing::WithParamInterface<TReadCase> {};

TEST_P(FileReadTest, AnswersTheFileAsTextOrBase64) {
    const TReadCase& c = GetParam();
    // An empty optional compares unequal to "/", so the case without a file falls through both
    // branches and leaves the path missing.
    if (c.Content == "/")
        std::filesystem::create_directory(PathOf("f"));
    else if (c.Content)
        WriteBytes(PathOf("f"), *c.Content);

    Post(bridge::NM_STRINGLIST_LOAD, R"({"GUID":"g1","FileName":)" + Quoted("f") + R"(,"IsString":)" + c.IsString +
                                         R"(,"IsAsync":)" + c.IsAsync + "}");

    const std::vector<std::string> sent = Sent();
    if (c.ExpectedMessage.empty()) {
        EXPECT_TRUE(sent.empty());
    } else {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], R"({"MessageID":36,"MessageData":)" + c.ExpectedMessage + "}");
    }
    // The slot is compared in every case, also when it must be empty, so an answer that goes to
    // both places fails.
    EXPECT_EQ(connector->BridgeObject().StringListMessage(), c.ExpectedSlot);
}

// Bytes 0, 1, 2, ... as a file of `length` bytes.
std::string Counting(int length) {
    std::string bytes;
    // Lengths up to 128 keep each value within the range of a signed char; the cases use 57 and
    // 100.
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// The Base64 text of bytes 0 to 56, one full line: 57 bytes are 19 groups of three, and each group
// gives four characters, 76 in all.
const std::string kLine76 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";

// Literals with zero bytes need the s suffix, or the string would end at the first zero. The
// hundred bytes split into 57 for the full line and 43 for the second, which takes 15 groups or 60
// characters, padding included. With exactly 57 bytes the break still follows the full line,
// though nothing comes after it. A missing file or a folder is answered with the GUID alone, and
// this goes out as a message even when "IsAsync" is false.
INSTANTIATE_TEST_SUITE_P(
    Files, FileReadTest,
    testing::Values(
        TReadCase{"TextWithoutMarkIsUtf8", "h\xC3\xA9llo", "true", "true", R"({"Text":"h\u00e9llo","GUID":"g1"})", ""},
        TReadCase{"Utf8MarkIsDropped", "\xEF\xBB\xBFh\xC3\xA9", "true", "true", R"({"Text":"h\u00e9","GUID":"g1"})",
                  ""},
        TReadCase{"Utf16LittleEndian", "\xFF\xFEh\0\xE9\0\x3D\xD8\x00\xDE"s, "true", "true",
                  R"({"Text":"h\u00e9\ud83d\ude00","GUID":"g1"})", ""},
        TReadCase{"Utf16BigEndian", "\xFE\xFF\0h\0\xE9\xD8\x3D\xDE\x00"s, "true", "true",
                  R"({"Text":"h\u00e9\ud83d\ude00","GUID":"g1"})", ""},
        TReadCase{"EmptyFileAsText", "", "true", "true", R"({"Text":"","GUID":"g1"})", ""},
        TReadCase{"EmptyFileAsBytes", "", "false", "true", R"({"Bytes":"","GUID":"g1"})", ""},
        TReadCase{"HundredBytesMakeTwoLines", Counting(100), "false", "true",
                  R"({"Bytes":")" + kLine76 +
                      R"(\u000d\u000aOTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiYw==","GUID":"g1"})",
                  ""},
        TReadCase{"FiftySevenBytesEndWithBreak", Counting(57), "false", "true",
                  R"({"Bytes":")" + kLine76 + R"(\u000d\u000a","GUID":"g1"})", ""},
        TReadCase{"TextIntoAnswerSlot", "abc", "true", "false", "", R"({"Text":"abc","GUID":"g1"})"},
        TReadCase{"BytesIntoAnswerSlot", "abc", "false", "false", "", R"({"Bytes":"YWJj","GUID":"g1"})"},
        TReadCase{"MissingFileAlwaysAMessage", std::nullopt, "true", "false", R"({"GUID":"g1"})", ""},
        TReadCase{"FolderCountsAsMissing", "/", "false", "true", R"({"GUID":"g1"})", ""}),
    [](const testing::TestParamInfo<TReadCase>& info) { return info.param.Name; });

class FileReadRequestTest : public test::FilesFixture {};

TEST_F(FileReadRequestTest, RequestsWithoutGuidOrFileNameAreIgnored) {
    WriteBytes(PathOf("f"), "abc");
    // The three requests lack the GUID, have an empty one, or lack the file name. They ask for the
    // answer slot, so the slot has to be checked as well as the messages.
    for (const std::string& data : {R"({"FileName":)" + Quoted("f") + R"(,"IsString":true,"IsAsync":false})",
                                    R"({"GUID":"","FileName":)" + Quoted("f") + R"(,"IsString":true,"IsAsync":false})",
                                    R"({"GUID":"g1","IsString":true,"IsAsync":false})"s}) {
        Post(bridge::NM_STRINGLIST_LOAD, data);
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(connector->BridgeObject().StringListMessage(), "");
}

TEST_F(FileReadRequestTest, BackslashesInTheNameReadAsSlashes) {
    WriteBytes(PathOf("f"), "abc");
    const std::string windowsForm = BackslashForm(PathOf("f"));

    Post(bridge::NM_STRINGLIST_LOAD, R"({"GUID":"g1","FileName":")" + windowsForm + R"(","IsString":true,"IsAsync":true})");

    EXPECT_EQ(Sent(), std::vector<std::string>{R"({"MessageID":36,"MessageData":{"Text":"abc","GUID":"g1"}})"});
}

// A file that opens but fails to read (its first page is never mapped).
constexpr const char* kUnreadable = "/proc/self/mem";

TEST_F(FileReadRequestTest, ByteReadThatFailsAnswersEmptyBytes) {
    // Also what would never end: a pipe without a writer, an endless device.
    const std::string pipe = PathOf("pipe");
    // Opening a pipe for reading normally blocks until a writer comes, so a plain open would hang
    // here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {std::string(kUnreadable), pipe, "/dev/zero"s}) {
        Post(bridge::NM_STRINGLIST_LOAD, R"({"GUID":"g1","FileName":")" + path + R"(","IsString":false,"IsAsync":true})");
        // Taking the messages instead of just looking leaves the list empty for the next path, so
        // each round compares one answer.
        EXPECT_EQ(TakeSent(), std::vector<std::string>{R"({"MessageID":36,"MessageData":{"Bytes":"","GUID":"g1"}})"}) << path;
    }
}

TEST_F(FileReadRequestTest, TextReadThatFailsEndsWithoutAnswer) {
    // Unlike a byte read, a failed text read gives the page no answer at all; the failure shows
    // only in the report on stderr.
    EXPECT_THAT(test::CapturedStderr([&] {
                    Post(bridge::NM_STRINGLIST_LOAD,
                         R"({"GUID":"g1","FileName":")"s + kUnreadable + R"(","IsString":true,"IsAsync":true})");
                }),
                test::FailureReport(bridge::NM_STRINGLIST_LOAD, R"(Cannot read the file "/proc/self/mem")"));
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
