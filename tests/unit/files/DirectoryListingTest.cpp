/*
 * Asks the page bridge for the files of a folder and checks the JSON answer. Each test fills the
 * fixture's temporary folder, posts a request and looks at what was sent as soon as the post
 * returns. Tests that expect names go through one helper that parses the answer and sorts the
 * names; the others compare the raw message or the text on stderr.
 */
#include "FilesFixture.h"

#include "bridge/Protocol.h"
#include "json/Parser.h"

#include <algorithm>

using namespace corvane;
using test::ReadBytes;
using test::WriteBytes;

namespace {

class DirectoryListingTest : public test::FilesFixture {
protected:
    // The "Files" of the one answer sent, sorted (the listing itself is unsorted).
    std::vector<std::string> ListedFiles() {
        const std::vector<std::string> sent = Sent();
        EXPECT_EQ(sent.size(), 1u);
        std::vector<std::string> files;
        // A failed EXPECT does not end the function, so this return keeps the code below from
        // indexing an empty list.
        if (sent.size() != 1) return files;
        const std::optional<json::Value> message = json::Parse(sent[0]);
        EXPECT_EQ(message->find("MessageID")->text(), "271");
        const json::Value* data = message->find("MessageData");
        // The answer data must hold "Files" and no other key.
        EXPECT_EQ(data->members().size(), 1u) << sent[0];
        for (const json::Value& file : data->find("Files")->items()) files.push_back(file.text());
        std::ranges::sort(files);
        return files;
    }
};

TEST_F(DirectoryListingTest, ListsFilesAndHiddenFilesButNoFolders) {
    WriteBytes(PathOf("b.txt"), "");
    WriteBytes(PathOf("a.txt"), "");
    WriteBytes(PathOf(".hidden"), "");
    std::filesystem::create_directory(PathOf("sub"));
    WriteBytes(PathOf("sub/deeper.txt"), "");
    // A link that leads to a folder is left out as the folder itself is, and "deeper.txt" shows
    // that the listing does not descend.
    std::filesystem::create_directory_symlink(PathOf("sub"), PathOf("link-to-sub"));

    Post(bridge::NM_GETFILES, R"({"Directory":")" + dir.string() + R"("})");

    EXPECT_EQ(ListedFiles(), (std::vector<std::string>{PathOf(".hidden"), PathOf("a.txt"), PathOf("b.txt")}));
}

TEST_F(DirectoryListingTest, JoinsWithOneSlashAndReadsBackslashesAsSlashes) {
    WriteBytes(PathOf("a.txt"), "");
    const std::string windowsForm = BackslashForm(dir.string());

    // The two backslashes in the raw string are one after JSON decoding, so the folder arrives
    // with a trailing separator. Joining "a.txt" to it must still give a single slash.
    Post(bridge::NM_GETFILES, R"({"Directory":")" + windowsForm + R"(\\"})");

    EXPECT_EQ(ListedFiles(), std::vector<std::string>{PathOf("a.txt")});
}

TEST_F(DirectoryListingTest, EmptyFolderAnswersAnEmptyList) {
    Post(bridge::NM_GETFILES, R"({"Directory":")" + dir.string() + R"("})");
    EXPECT_EQ(Sent(), std::vector<std::string>{R"({"MessageID":271,"MessageData":{"Files":[]}})"});
}

TEST_F(DirectoryListingTest, MissingFolderIsAnErrorAndMissingKeyIsIgnored) {
    const std::string missing = R"({"Directory":")" + PathOf("none") + R"("})";
    EXPECT_THAT(test::CapturedStderr([&] { Post(bridge::NM_GETFILES, missing); }),
                test::FailureReport(bridge::NM_GETFILES, PathOf("none")));
    // Without "Directory" the request is dropped. The check below covers both posts, as the failed
    // one sends no answer either.
    Post(bridge::NM_GETFILES, R"({"Folder":")" + dir.string() + R"("})");
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
