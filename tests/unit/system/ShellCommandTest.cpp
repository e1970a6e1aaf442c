/*
 * Checks message 272, which runs a shell command and answers with its standard output. ResultFor
 * posts the request, expects exactly one answer and returns its Result text. It counts everything
 * the page has received so far, so it works once per test. A table covers how the output is split
 * into lines, and the remaining tests cover the working folder and the requests that must not run
 * anything.
 */
#include "support/PageFixture.h"

#include "json/Parser.h"

namespace corvane::test {
namespace {

class ShellCommandTest : public PageFixture {
protected:
    // The "Result" answered after the page sent `data`; the answer holds nothing else.
    std::string ResultFor(const std::string& data) {
        Post(272, data);
        const std::vector<std::string> sent = Sent();
        // The text with the count equals no expected result, so the caller's comparison fails and
        // prints how many answers there were.
        if (sent.size() != 1) return "<" + std::to_string(sent.size()) + " answers>";
        const std::optional<json::Value> message = json::Parse(sent[0]);
        const json::Value& answer = *message->find("MessageData");
        EXPECT_EQ(message->find("MessageID")->text(), "272");
        EXPECT_EQ(answer.members().size(), 1u) << sent[0];
        return answer.find("Result")->text();
    }
};

struct TOutputCase {
    const char* Name;
    const char* Command;
    std::string Result;
};
void PrintTo(const TOutputCase& c, std::ostream* os) { *os << c.Name; }

class ShellOutputTest : public ShellCommandTest, public testing::WithParamInterface<TOutputCase> {};

TEST_P(ShellOutputTest, AnswersTheOutputAsLines) {
    EXPECT_EQ(ResultFor(R"({"Command":)" + Quote(GetParam().Command) + R"(,"GUID":"g1","WorkDir":""})"),
              GetParam().Result);
}

std::string Xs(std::size_t count) { return std::string(count, 'x'); }

// Each line in the answer ends in a line feed, added where the output had none. Lines are cut
// after 511 bytes, so 600 letters come back as 511 and 89. After exactly 511 letters the line feed
// falls into the next piece and comes back as an empty line.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ShellOutputTest,
    testing::Values(TOutputCase{"TwoLines", "printf 'one\\ntwo\\n'", "one\ntwo\n"},
                    TOutputCase{"NoFinalLineFeed", "printf 'single'", "single\n"},
                    TOutputCase{"Nothing", "true", ""},
                    TOutputCase{"EmptyLines", "printf '\\n\\na\\n'", "\n\na\n"},
                    TOutputCase{"LongLineSplitAfter511", "head -c 600 /dev/zero | tr '\\0' x; echo",
                                Xs(511) + "\n" + Xs(89) + "\n"},
                    TOutputCase{"FullChunkThenItsLineFeed", "head -c 511 /dev/zero | tr '\\0' x; echo",
                                Xs(511) + "\n\n"},
                    TOutputCase{"ShortestLineOfTwoChunks", "head -c 512 /dev/zero | tr '\\0' x", Xs(511) + "\nx\n"},
                    TOutputCase{"ErrorsAreNotCaptured", "echo out; echo err >&2; exit 3", "out\n"},
                    TOutputCase{"Utf8", "printf 'caf\\303\\251\\n'", "caf\xC3\xA9\n"},
                    TOutputCase{"ShellSyntax", "for i in 1 2; do echo \"n=$i\"; done | sort -r", "n=2\nn=1\n"}),
    [](const auto& info) { return info.param.Name; });

TEST_F(ShellCommandTest, WithoutCommandNothingRuns) {
    const std::string marker = (dir / "ran").string();
    // The key is Cmd instead of Command, so the request counts as having no command. It gets no
    // answer at all, not even an empty one.
    Post(272, R"({"Cmd":)" + Quote("touch " + marker) + "}");
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ShellCommandTest, RunsInTheWorkingFolderTakenLiterally) {
    // A folder whose name would run commands if the shell read it.
    const std::filesystem::path work = dir / "with space 'q' \"d\" $HOME `touch made-by-backquote`" /
                                       ("$(touch " + (dir / "made-by-dollar").string() + ")");
    // The last part contains the full path of dir with its slashes, so this creates several nested
    // folders and not just two.
    std::filesystem::create_directories(work);

    // The innermost folder is empty, so ls adds nothing and the line from pwd is the whole result.
    EXPECT_EQ(ResultFor(R"({"Command":"pwd; ls","WorkDir":)" + Quote(work.string()) + "}"), work.string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "made-by-dollar"));
    // The backquoted command names its file without a folder, so the file is looked for in the
    // folder the test runs in.
    EXPECT_FALSE(std::filesystem::exists("made-by-backquote"));
}

TEST_F(ShellCommandTest, AFolderNamedLikeAnOptionIsStillAFolder) {
    std::filesystem::create_directories(dir / "-P");
    EXPECT_EQ(ResultFor(R"({"Command":"pwd","WorkDir":)" + Quote((dir / "-P").string()) + "}"),
              (dir / "-P").string() + "\n");
}

TEST_F(ShellCommandTest, AMissingWorkingFolderRunsNothing) {
    const std::string marker = (dir / "ran").string();
    // Unlike a request without a command, this one is answered, with an empty Result. The missing
    // marker shows that the command did not run in some other folder instead.
    EXPECT_EQ(ResultFor(R"({"Command":)" + Quote("echo hi; touch " + marker) + R"(,"WorkDir":)" +
                        Quote((dir / "missing").string()) + "}"),
              "");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ShellCommandTest, WithoutWorkingFolderRunsInTheCurrentOne) {
    EXPECT_EQ(ResultFor(R"({"Command":"pwd"})"), std::filesystem::current_path().string() + "\n");
}

TEST_F(ShellCommandTest, TheCommandSeesNoPositionalParameters) {
    // The shell replaces $# with the number of positional parameters. A 0 shows that the command
    // sees no extra argument, such as the working folder, even when one is given.
    EXPECT_EQ(ResultFor(R"({"Command":"echo \"[$#]\"","WorkDir":)" + Quote(dir.string()) + "}"), "[0]\n");
}

}  // namespace
}  // namespace corvane::test
