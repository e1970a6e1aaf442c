/*
 * Checks the messages that act on the desktop: 257 rings the terminal bell, 258 to 260 hand a URI
 * to the opener, and 261 deletes a file. A test posts a message from the fake page and then looks
 * at the effect outside it: bytes on the swapped standard streams, URIs recorded by the fake
 * opener, or files in the test's own folder. The page itself is expected to get no answer.
 */
#include "support/PageFixture.h"


#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <cstdio>
#include <fstream>

namespace corvane::test {
namespace {

class ShellActionsTest : public PageFixture {
protected:

    std::vector<std::string>& OpenedUris() { return platform.App().Opener().Uris; }
};

// ---- 257 the bell

// One end of a terminal or a pipe, put on a standard stream for the test.
struct TChannel {
    int Reader = -1;
    int Writer = -1;

    // Makes a pseudo terminal: Writer is the side that counts as a terminal, and what is written
    // there can be read from Reader. O_NOCTTY keeps it from becoming the controlling terminal of
    // the test process.
    static TChannel Terminal() {
        TChannel channel;
        channel.Reader = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(channel.Reader, 0);
        // The terminal side can be opened only after it has been granted and unlocked.
        grantpt(channel.Reader);
        unlockpt(channel.Reader);
        channel.Writer = open(ptsname(channel.Reader), O_RDWR | O_NOCTTY);
        EXPECT_GE(channel.Writer, 0);
        termios raw{};
        tcgetattr(channel.Writer, &raw);
        // Raw mode switches off output processing and echo, so the bytes reach Reader just as they
        // were written.
        cfmakeraw(&raw);
        tcsetattr(channel.Writer, TCSANOW, &raw);
        return channel;
    }

    // Stands for a stream that is not a terminal. The first end is for reading, the second for
    // writing.
    static TChannel Pipe() {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        return {ends[0], ends[1]};
    }

    // What was written before the end marker.
    std::string ReadUntilMarker() const {
        // The marker has to be written before this is called. The test still holds the writing end
        // open, so reading an empty channel would block instead of reporting its end.
        std::string text;
        char c = 0;
        while (read(Reader, &c, 1) == 1 && c != '|') text += c;
        return text;
    }

    void Close() const {
        close(Reader);
        close(Writer);
    }
};

struct TBellCase {
    const char* Name;
    bool ErrorIsTerminal;
    bool OutputIsTerminal;
    const char* OnError;
    const char* OnOutput;
};
// Google Test uses this to show the parameter in its output, here by the case name.
void PrintTo(const TBellCase& c, std::ostream* os) { *os << c.Name; }

class BellTest : public ShellActionsTest, public testing::WithParamInterface<TBellCase> {};

TEST_P(BellTest, RingsOnTheFirstStandardStreamThatIsATerminal) {
    const TBellCase& c = GetParam();
    const TChannel error = c.ErrorIsTerminal ? TChannel::Terminal() : TChannel::Pipe();
    const TChannel output = c.OutputIsTerminal ? TChannel::Terminal() : TChannel::Pipe();
    // Text still buffered by the test program is written out first, or it could end up in the
    // channels after the swap.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOutput = dup(STDOUT_FILENO);
    const int savedError = dup(STDERR_FILENO);
    dup2(output.Writer, STDOUT_FILENO);
    dup2(error.Writer, STDERR_FILENO);

    Post(257, "{}");
    // The marker follows anything the bell wrote on the same stream.
    [[maybe_unused]] const auto out = write(STDOUT_FILENO, "|", 1);
    [[maybe_unused]] const auto err = write(STDERR_FILENO, "|", 1);

    // The real streams come back before the first expectation, so that a failure is printed where
    // it can be seen and not into a channel.
    dup2(savedOutput, STDOUT_FILENO);
    dup2(savedError, STDERR_FILENO);
    close(savedOutput);
    close(savedError);
    EXPECT_EQ(error.ReadUntilMarker(), c.OnError);
    EXPECT_EQ(output.ReadUntilMarker(), c.OnOutput);
    error.Close();
    output.Close();
    EXPECT_TRUE(Sent().empty());
}

// The error stream comes first: when both are terminals, it gets the one bell and the output stays
// empty. Without a terminal nothing is written at all.
INSTANTIATE_TEST_SUITE_P(Streams, BellTest,
                         testing::Values(TBellCase{"BothTerminals", true, true, "\a", ""},
                                         TBellCase{"ErrorTerminal", true, false, "\a", ""},
                                         TBellCase{"OutputTerminal", false, true, "", "\a"},
                                         TBellCase{"NoTerminal", false, false, "", ""}),
                         [](const auto& info) { return info.param.Name; });

// ---- 258-260 the opener

struct TOpenCase {
    const char* Name;
    int MessageId;
    const char* Data;
    // The URIs the opener must have received, in order; an empty list means that nothing may be
    // opened.
    std::vector<std::string> Uris;
};
void PrintTo(const TOpenCase& c, std::ostream* os) { *os << c.Name; }

class OpenTest : public ShellActionsTest, public testing::WithParamInterface<TOpenCase> {};

TEST_P(OpenTest, HandsTheOpenerOneUriAndAnswersNothing) {
    Post(GetParam().MessageId, GetParam().Data);
    EXPECT_EQ(OpenedUris(), GetParam().Uris);
    EXPECT_TRUE(Sent().empty());
}

// Message 258 cuts the path down to its folder, so a bare report.txt has nothing to open. Message
// 259 encodes the whole path: space, # and ? become %20, %23 and %3F. Message 260 passes a text
// with a scheme on unchanged and treats /srv/a\b.txt as a path, in which the backslash is kept and
// encoded as %5C.
INSTANTIATE_TEST_SUITE_P(
    Requests, OpenTest,
    testing::Values(
        TOpenCase{"ShowFileOpensItsFolder", 258, R"({"Path":"/srv/data/report 1.txt"})", {"file:///srv/data/"}},
        TOpenCase{"ShowFileNormalizesBackslashes", 258, R"({"Path":"\\srv\\data\\report.txt"})",
                  {"file:///srv/data/"}},
        TOpenCase{"ShowFileOfAFolderPath", 258, R"({"Path":"/srv/data/"})", {"file:///srv/data/"}},
        TOpenCase{"ShowFileWithoutFolderOpensNothing", 258, R"({"Path":"report.txt"})", {}},
        TOpenCase{"ShowFileWithoutPath", 258, R"({})", {}},
        TOpenCase{"OpenPathEncodesTheWholePath", 259, R"({"Path":"/srv/a b#1?.txt"})",
                  {"file:///srv/a%20b%231%3F.txt"}},
        TOpenCase{"OpenPathNormalizesBackslashes", 259, R"({"Path":"\\srv\\x.txt"})", {"file:///srv/x.txt"}},
        TOpenCase{"OpenPathEmpty", 259, R"({"Path":""})", {}},
        TOpenCase{"OpenPathWithoutPath", 259, R"({"Name":"/srv/x.txt"})", {}},
        TOpenCase{"OpenUrlUnchanged", 260, R"({"Path":"https://example.com/a?b=c d&e=\\f"})",
                  {"https://example.com/a?b=c d&e=\\f"}},
        TOpenCase{"OpenUrlOtherScheme", 260, R"({"Path":"mailto:someone@example.com"})",
                  {"mailto:someone@example.com"}},
        TOpenCase{"OpenUrlOfAPathKeepsBackslashes", 260, R"({"Path":"/srv/a\\b.txt"})", {"file:///srv/a%5Cb.txt"}},
        TOpenCase{"OpenUrlWithoutPath", 260, R"({"Url":"https://example.com"})", {}}),
    [](const auto& info) { return info.param.Name; });

// Changes the working folder for one test.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const std::filesystem::path& folder) : FSaved(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests in this process get
    // their working folder back.
    ~TWorkingFolder() { std::filesystem::current_path(FSaved); }

private:
    std::filesystem::path FSaved;
};

TEST_F(ShellActionsTest, OpenPathWithShellCharactersOpensThatFileAndRunsNothing) {
    // Each special part would do something if a shell read the name. The embedded commands would
    // create files in the working folder, which the listing at the end rules out.
    const std::string name = "it's \"q\" $HOME $(touch made-by-dollar) `touch made-by-backquote`;touch x.txt";
    std::ofstream(dir / name) << "data";
    const TWorkingFolder inside(dir);

    // The posted path is relative, and the expected URI starts with dir, so it is resolved against
    // the working folder.
    Post(259, R"({"Path":)" + Quote(name) + "}");

    ASSERT_EQ(OpenedUris().size(), 1u);
    EXPECT_EQ(OpenedUris()[0], "file://" + dir.string() +
                                   "/it%27s%20%22q%22%20%24HOME%20%24%28touch%20made-by-dollar%29%20%60touch%20made-"
                                   "by-backquote%60%3Btouch%20x.txt");
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{name});
}

// ---- 261 deleting

TEST_F(ShellActionsTest, DeleteRemovesAFileAtOnceButNeverAFolder) {
    std::ofstream(dir / "victim.txt") << "x";
    std::filesystem::create_directories(dir / "folder");

    // The backslash before the file name is taken as a separator, so this means victim.txt inside
    // dir.
    Post(261, R"({"Path":)" + Quote(dir.string() + "\\victim.txt") + "}");
    // The folder is empty, so a plain remove would succeed on it; it must be spared because it is
    // a folder.
    Post(261, R"({"Path":)" + Quote((dir / "folder").string()) + "}");
    Post(261, R"({"Path":)" + Quote((dir / "missing.txt").string()) + "}");

    EXPECT_FALSE(std::filesystem::exists(dir / "victim.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace corvane::test
