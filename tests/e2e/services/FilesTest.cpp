// Whole-file writes (37) and reads (36) by the page, checked on disk.

#include "e2e/services/ServiceTest.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::e2e {
namespace {

struct TFileCase {
    const char* Key;      // "Text" or "Bytes": how the page writes and reads
    std::string Payload;  // as the page sends it and expects it back
    std::string OnDisk;   // the file's bytes
};

class TFilesTest : public TServiceTest {
protected:
    void ExpectWrittenAndReadBack(const TFileCase& file) {
        const auto path = WorkDir() / "written by the page";
        SetParam("path", json::Value::String(path.string()));
        SetParam("key", json::Value::String(file.Key));
        SetParam("payload", json::Value::String(file.Payload));
        WritePageTest(R"js(
  Corvane.send(M.NM_STRINGLIST_SAVE, { FileName: params.path, [params.key]: params.payload });
  const answer = await Corvane.request(
    M.NM_STRINGLIST_LOAD, { FileName: params.path, IsString: params.key === "Text", IsAsync: true }, answerWithin);
  await report("readBack", answer[params.key]);
)js");
        const TAppRun run = RunUntilFinished();
        ASSERT_TRUE(run.Finished) << run.Describe();
        EXPECT_EQ(ReadTextFile(path), file.OnDisk);
        EXPECT_EQ(run.Result("readBack"), json::Value::String(file.Payload)) << run.Describe();
    }
};

TEST_F(TFilesTest, TextIsWrittenAsUtf8AndReadBack) {
    // Accented, CJK and astral (outside the Basic Multilingual Plane) characters.
    const std::string text = "àéîõü ÀÉÎÕÜ ßñç\n表計算ソフト 한국어\n😀🎉 𝄞 𠀋";
    ExpectWrittenAndReadBack({"Text", text, text});
}

TEST_F(TFilesTest, BytesAreWrittenExactlyAndReadBack) {
    ExpectWrittenAndReadBack({"Bytes", "AP9BDQqAAA==", std::string("\x00\xff\x41\r\n\x80\x00", 7)});
}

}  // namespace
}  // namespace corvane::e2e
