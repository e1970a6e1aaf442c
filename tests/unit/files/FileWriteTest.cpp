/*
 * Checks how the page saves a file, from text or from Base64 bytes. A table of cases compares the
 * content before and after one request and makes sure that nothing else is left in the folder. The
 * second class looks at the file itself: an ordinary file is replaced by renaming a finished
 * temporary file over it, while links, hard links, pipes and folders must keep what they are.
 * Saving sends no answer, so failures are read from stderr.
 */
#include "FilesFixture.h"

#include "bridge/Protocol.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

using namespace corvane;
using test::ReadBytes;
using test::WriteBytes;
using namespace std::string_literals;

namespace {

struct TWriteCase {
    const char* Name;
    std::optional<std::string> Before;  // none: no file yet
    // Begins with a comma because it is appended directly after the value of "FileName"; empty
    // means no further key.
    std::string Keys;                   // the request's keys besides "FileName"
    std::optional<std::string> After;   // none: still no file
};

class FileWriteTest : public test::FilesFixture, public testing::WithParamInterface<TWriteCase> {};

TEST_P(FileWriteTest, WritesTextOrDecodedBytes) {
    const TWriteCase& c = GetParam();
    if (c.Before) WriteBytes(PathOf("f"), *c.Before);

    Post(bridge::NM_STRINGLIST_SAVE, R"({"FileName":)" + Quoted("f") + c.Keys + "}");

    // An ASSERT, because reading the content below makes sense only if the file is there when
    // expected.
    ASSERT_EQ(std::filesystem::exists(PathOf("f")), c.After.has_value());
    if (c.After) {
        EXPECT_EQ(ReadBytes(PathOf("f")), *c.After);
    }
    EXPECT_TRUE(Sent().empty()) << "saving answers nothing";
    // Counts the folder's entries up to the default end iterator. Any temporary file would raise
    // the count above the one file, or above zero when none was to be written.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), c.After ? 1 : 0)
        << "no temporary file is left beside it";
}

// Empty text and empty bytes differ: the first empties the file, the second leaves it alone or
// creates none. Bytes that decode to nothing count as empty. The \r\n in the raw strings are JSON
// escapes that become real line breaks inside the Base64 text, and decoding skips them: AAEC and
// /w== together give 00 01 02 FF.
INSTANTIATE_TEST_SUITE_P(
    Files, FileWriteTest,
    testing::Values(
        TWriteCase{"TextCreatesUtf8WithoutMark", std::nullopt, R"(,"Text":"h\u00e9 \ud83d\ude00")",
                   "h\xC3\xA9 \xF0\x9F\x98\x80"},
        TWriteCase{"TextReplacesLongerContent", "a much longer old content", R"(,"Text":"new")", "new"},
        TWriteCase{"EmptyTextEmptiesTheFile", "old", R"(,"Text":"")", ""},
        TWriteCase{"TextWinsOverBytes", "old", R"(,"Text":"text","Bytes":"Ynl0ZXM=")", "text"},
        TWriteCase{"BytesWithLineBreaks", std::nullopt, R"(,"Bytes":"AAEC\r\n/w==")", "\0\1\2\xFF"s},
        TWriteCase{"BytesReplaceContent", "old", R"(,"Bytes":"YWJj")", "abc"},
        TWriteCase{"EmptyBytesLeaveTheFile", "old", R"(,"Bytes":"")", "old"},
        TWriteCase{"BytesDecodingToNothingLeaveTheFile", "old", R"(,"Bytes":"==\r\n")", "old"},
        TWriteCase{"EmptyBytesCreateNoFile", std::nullopt, R"(,"Bytes":"")", std::nullopt},
        TWriteCase{"NeitherKeyWritesNothing", "old", "", "old"}),
    [](const testing::TestParamInfo<TWriteCase>& info) { return info.param.Name; });

class FileReplaceTest : public test::FilesFixture {
protected:
    void Save(const std::string& path, const std::string& text) {
        // Path and text are inserted unescaped, so callers pass them as valid JSON string content.
        Post(bridge::NM_STRINGLIST_SAVE, R"({"FileName":")" + path + R"(","Text":")" + text + R"("})");
    }
    static struct stat Status(const std::string& path) {
        struct stat status {};
        // Uses lstat, which describes a symbolic link itself and not the file it leads to.
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return status;
    }
};

TEST_F(FileReplaceTest, ReplacesByRenameKeepingTheMode) {
    WriteBytes(PathOf("f"), "old");
    // The mode 0640 differs from the 0644 a new file gets under the common umask 022, so a
    // replacement that did not copy the mode would show.
    std::filesystem::permissions(PathOf("f"), std::filesystem::perms(0640));
    const struct stat before = Status(PathOf("f"));
    std::ifstream reader(PathOf("f"));  // opened before the write: keeps seeing the old file

    Save(PathOf("f"), "new");

    const struct stat after = Status(PathOf("f"));
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the name";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(PathOf("f")), "new");
    // The open stream still refers to the old file, which lives on without a name. Writing in
    // place would have changed what it reads.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old");
}

// A writer killed before its rename leaves its file; the next write of that
// name removes it, but not the file of a live writer or of another name.
TEST_F(FileReplaceTest, FilesLeftByKilledWritersGoWithTheNextWrite) {
    // The child ends at once and is then waited for, which gives a process number that belongs to
    // no running process. Without the wait it would remain as a zombie and still count as
    // existing. The child leaves by _exit so that it does not run the test program's exit
    // handlers.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The temporary name is made of a dot, the target name, the writer's process number and a
    // counter, for example ".f.4321-0.tmp" for process 4321.
    const std::string abandoned = PathOf(".f." + std::to_string(gone) + "-0.tmp");
    // Each of the three differs in one point: the writer is alive (this very process), the target
    // is "g" and not "f", or there is no process number where one belongs.
    const std::vector<std::string> kept = {PathOf(".f." + std::to_string(::getpid()) + "-99.tmp"),
                                           PathOf(".g." + std::to_string(gone) + "-0.tmp"), PathOf(".f.x-0.tmp")};
    WriteBytes(abandoned, "half");
    for (const std::string& path : kept) WriteBytes(path, "keep");

    Save(PathOf("f"), "new");

    EXPECT_EQ(ReadBytes(PathOf("f")), "new");
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST_F(FileReplaceTest, NewFileGetsTheUsualMode) {
    // The umask is set so that the result does not depend on the user's settings: 0666 without the
    // bits of 022 is 0644. It holds for the whole process and is therefore put back after the
    // save.
    const mode_t mask = ::umask(022);
    Save(PathOf("f"), "new");
    ::umask(mask);
    EXPECT_EQ(Status(PathOf("f")).st_mode & 07777, 0644u);
}

TEST_F(FileReplaceTest, SymbolicLinkKeepsPointingToTheWrittenFile) {
    WriteBytes(PathOf("target"), "old");
    std::filesystem::create_symlink(PathOf("target"), PathOf("link"));

    // Renaming over the link's own name would turn it into a plain file and leave the target old.
    // The write has to follow the link first.
    Save(PathOf("link"), "new");

    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link")));
    EXPECT_EQ(ReadBytes(PathOf("target")), "new");
}

TEST_F(FileReplaceTest, HardLinkedFileIsWrittenInPlace) {
    WriteBytes(PathOf("f"), "old");
    std::filesystem::create_hard_link(PathOf("f"), PathOf("other"));

    // A rename would give "f" a new file and leave "other" with the old content, so here the
    // existing file is overwritten.
    Save(PathOf("f"), "new");

    EXPECT_EQ(ReadBytes(PathOf("other")), "new") << "both names still share one file";
    EXPECT_EQ(std::filesystem::hard_link_count(PathOf("f")), 2u);
}

TEST_F(FileReplaceTest, BackslashesInTheNameWriteWithSlashes) {
    const std::string windowsForm = BackslashForm(PathOf("f"));
    Save(windowsForm, "new");
    EXPECT_EQ(ReadBytes(PathOf("f")), "new");
}

TEST_F(FileReplaceTest, MissingFolderIsAnError) {
    EXPECT_THAT(test::CapturedStderr([&] { Save(PathOf("no-such-folder/f"), "new"); }),
                test::FailureReport(bridge::NM_STRINGLIST_SAVE, "Cannot write the file"));
    // The missing parent folder is not created as a side effect.
    EXPECT_FALSE(std::filesystem::exists(PathOf("no-such-folder")));
}

TEST_F(FileReplaceTest, FolderInTheWayIsAnErrorAndStays) {
    std::filesystem::create_directory(PathOf("f"));
    EXPECT_THAT(test::CapturedStderr([&] { Save(PathOf("f"), "new"); }),
                test::FailureReport(bridge::NM_STRINGLIST_SAVE, "Cannot write the file"));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("f")));
    // The one entry is the folder in the way, so the failed attempt cleaned up after itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file is left";
}

TEST_F(FileReplaceTest, PipeStaysAPipeAndWithoutAReaderIsAnError) {
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    // With no reader, a blocking open for writing would wait without end; the save has to report a
    // failure instead. A rename would have put a plain file in the pipe's place, which the check
    // below rules out.
    EXPECT_THAT(test::CapturedStderr([&] { Save(PathOf("pipe"), "new"); }),
                test::FailureReport(bridge::NM_STRINGLIST_SAVE, "Cannot write the file"));
    EXPECT_TRUE(std::filesystem::is_fifo(PathOf("pipe")));
}

}  // namespace
