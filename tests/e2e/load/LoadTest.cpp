// The bridge under load, in the real host: a burst of messages and one very
// large message.

#include "e2e/harness/E2eTest.h"
#include "json/Writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;

// Both tests wait for conditions only; these limits are for a machine so
// loaded that something must be wrong.
constexpr auto kLimit = 240s;

class TLoadTest : public TE2eTest {};

// 5,000 renames (12) each followed by a question (16), posted at once: the
// answers to 16 name every rename, once each and in the order posted.
TEST_F(TLoadTest, ABurstOfTenThousandMessagesIsHandledWholeAndInOrder) {
    constexpr int kPairs = 5000;
    SetParam("pairs", json::Value::Number(kPairs));
    WriteScriptApp(R"js(
(async () => {
  const M = Corvane.MessageID;
  const classes = [];
  // The host answers in order, so "last" comes after every answer before it.
  const lastSeen = new Promise((resolve) =>
    Corvane.on(M.NM_WINDOW_READY, (data) => {
      classes.push(data.FormClass);
      if (data.FormClass === "last") resolve();
    }));
  for (let i = 0; i < CorvaneTestConfig.params.pairs; ++i) {
    Corvane.send(M.NM_WINDOW_UPDATE, { FormClass: "c" + i });
    Corvane.send(M.NM_WINDOW_READY, {});
  }
  Corvane.send(M.NM_WINDOW_UPDATE, { FormClass: "last" });
  Corvane.send(M.NM_WINDOW_READY, {});
  await lastSeen;
  await report("classes", classes);
  await reportDone();
})();
)js");
    const TAppRun run = RunUntilFinished(kLimit);
    ASSERT_TRUE(run.Finished) << run.Describe();
    json::Value expected = json::Value::MakeArray();
    for (int i = 0; i < kPairs; ++i) expected.push(json::Value::String("c" + std::to_string(i)));
    expected.push(json::Value::String("last"));
    const json::Value classes = run.Result("classes");
    ASSERT_TRUE(classes.isArray()) << run.Describe();
    EXPECT_EQ(classes.items().size(), expected.items().size());
    EXPECT_TRUE(classes == expected) << "answers lost or out of order";
}

// 100 MB written in one message 37 (about 180 MB of transport text): the file
// is written whole and the host still answers afterwards.
TEST_F(TLoadTest, AHundredMegabyteMessageIsHandledAndTheHostGoesOn) {
    constexpr std::size_t kSize = 100'000'000;
    const auto path = WorkDir() / "large.bin";
    SetParam("path", json::Value::String(path.string()));
    SetParam("size", json::Value::Number(static_cast<std::int64_t>(kSize)));
    WriteScriptApp(R"js(
(async () => {
  const params = CorvaneTestConfig.params;
  const bytes = new Uint8Array(params.size);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = (i ^ (i >>> 11)) & 255;
  const started = performance.now();
  Corvane.files.writeBytes(params.path, bytes);
  const answer = await Corvane.requestAny(Corvane.MessageID.NM_WINDOW_READY, {});
  await report("milliseconds", Math.round(performance.now() - started));
  await report("formClass", answer.FormClass);
  await reportDone();
})();
)js");
    const TAppRun run = RunUntilFinished(kLimit);
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("formClass"), json::Value::String("TestForm")) << run.Describe();
    std::ifstream in(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(written.size(), kSize);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kSize; ++i) wrong += static_cast<unsigned char>(written[i]) != ((i ^ (i >> 11)) & 255);
    EXPECT_EQ(wrong, 0u);
    std::printf("100 MB message written and answered after %s ms\n",
                json::WriteAscii(run.Result("milliseconds")).c_str());
}

}  // namespace
}  // namespace corvane::e2e
