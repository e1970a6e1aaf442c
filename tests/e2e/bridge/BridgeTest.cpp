// The message bridge as a page meets it: the real host, a packaged page,
// messages posted through WebKit and answers arriving in the page.

#include "e2e/harness/E2eTest.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::e2e {
namespace {

using testing::ElementsAre;

std::vector<std::string> MemberNames(const json::Value& object) {
    std::vector<std::string> names;
    for (const auto& member : object.members()) names.push_back(member.name);
    return names;
}

json::Value Strings(const std::vector<std::string>& texts) {
    json::Value array = json::Value::MakeArray();
    for (const auto& text : texts) array.push(json::Value::String(text));
    return array;
}

// The FormClass of every message 16 the page received, in order.
std::vector<std::string> FormClasses(const json::Value& answers) {
    std::vector<std::string> classes;
    if (!answers.isArray()) return classes;
    for (const json::Value& answer : answers.items()) {
        const json::Value* formClass = answer.find("FormClass");
        classes.push_back(formClass && formClass->isString() ? formClass->text() : "(none)");
    }
    return classes;
}

// Collects every answer to 16 and, once the page has done its part, asks
// once more: the host handles posts in order, so that last answer comes
// after any the earlier posts could have caused.
const char* const CountAnswersScript = R"js(
(async () => {
  const answers = [];
  Corvane.on(Corvane.MessageID.NM_WINDOW_READY, (data) => answers.push(data));
  await pagePart();
  await Corvane.requestAny(Corvane.MessageID.NM_WINDOW_READY, {}, { timeoutMs: 10000 });
  await report("answers", answers);
  await reportDone();
})();
)js";

class TBridgeTest : public TE2eTest {
protected:
    // A page that runs `pagePart` (an async function's body) and then counts answers to 16.
    void WriteCountingApp(const std::string& pagePart) const {
        WriteScriptApp("async function pagePart() {\n" + pagePart + "\n}\n" + CountAnswersScript);
    }
};

TEST_F(TBridgeTest, WindowReadyIsAnsweredWithTheWindowIdentitiesInOrder) {
    CopyApp("window-ready");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    const json::Value answer = run.Result("answer");
    ASSERT_TRUE(answer.isObject()) << run.Describe();
    ASSERT_THAT(MemberNames(answer), ElementsAre("FormClass", "FormID", "HTML"));
    EXPECT_EQ(*answer.find("FormClass"), json::Value::String("ReadyForm"));
    EXPECT_EQ(*answer.find("FormID"), json::Value::String(""));
    EXPECT_EQ(*answer.find("HTML"), json::Value::String(""));
}

// Each of these would answer 16 or rename the window if the host took it for a message.
struct TMalformedPost {
    const char* What;
    std::string Text;
    bool Base64;  // posted as the Base64 of Text (its characters as bytes) rather than as it is
};

const TMalformedPost MalformedPosts[] = {
    {"empty text", "", false},
    {"no Base64 at all", "%%% ### %%%", false},
    {"Base64 of text that is no JSON", "MessageID 16", true},
    {"JSON cut short", R"({"MessageID":16,"MessageData":{)", true},
    {"JSON array", R"([16,{}])", true},
    {"no MessageData", R"({"MessageID":16})", true},
    {"MessageData not an object", R"({"MessageID":12,"MessageData":[{"FormClass":"Changed"}]})", true},
    {"MessageID with a fraction", R"({"MessageID":12.5,"MessageData":{"FormClass":"Changed"}})", true},
    {"MessageID not a number", R"({"MessageID":"twelve","MessageData":{"FormClass":"Changed"}})", true},
    // U+00FF becomes the byte FF, which no UTF-8 text holds.
    {"a byte that is no UTF-8 in place of the payload", "{\"MessageID\":16,\"MessageData\":\u00ff}", true},
};

TEST_F(TBridgeTest, MalformedPostsChangeNothingAndTheNextMessageIsAnswered) {
    json::Value posts = json::Value::MakeArray();
    for (const auto& post : MalformedPosts) {
        json::Value entry = json::Value::MakeObject();
        entry.add("text", json::Value::String(post.Text));
        entry.add("base64", json::Value::Boolean(post.Base64));
        posts.push(std::move(entry));
    }
    SetParam("posts", std::move(posts));
    WriteCountingApp(R"js(
  const handler = window.webkit.messageHandlers.ZylCorvane;
  for (const post of CorvaneTestConfig.params.posts) {
    handler.postMessage(post.base64 ? btoa(post.text) : post.text);
  }
  // Bodies that are no text at all.
  handler.postMessage(16);
  handler.postMessage({ MessageID: 12, MessageData: { FormClass: "Changed" } });
  handler.postMessage([btoa('{"MessageID":16,"MessageData":{}}')]);
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_TRUE(run.PageErrors.empty()) << run.Describe();
    EXPECT_THAT(FormClasses(run.Result("answers")), ElementsAre("TestForm")) << run.Describe();
}

TEST_F(TBridgeTest, PostsToOtherHandlerNamesNeverReachTheHost) {
    WriteCountingApp(R"js(
  const rename = btoa('{"MessageID":12,"MessageData":{"FormClass":"Changed"}}');
  const handlers = window.webkit.messageHandlers;
  // "bridge" exists for URL notices only.
  await report("bridgeExists", typeof handlers.bridge?.postMessage === "function");
  handlers.bridge.postMessage(rename);
  try {
    handlers.NoSuchHandler.postMessage(rename);
    await report("unknownNameThrew", false);
  } catch (error) {
    await report("unknownNameThrew", error instanceof TypeError);
  }
  try {
    handlers.zylcorvane.postMessage(rename);
    await report("otherCaseThrew", false);
  } catch (error) {
    await report("otherCaseThrew", error instanceof TypeError);
  }
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("bridgeExists"), json::Value::Boolean(true)) << run.Describe();
    EXPECT_EQ(run.Result("unknownNameThrew"), json::Value::Boolean(true)) << run.Describe();
    EXPECT_EQ(run.Result("otherCaseThrew"), json::Value::Boolean(true)) << run.Describe();
    EXPECT_THAT(FormClasses(run.Result("answers")), ElementsAre("TestForm")) << run.Describe();
}

TEST_F(TBridgeTest, TerminateEndsTheApplicationWithStatusZero) {
    WriteScriptApp(R"js(
(async () => {
  await reportDone();
  Corvane.send(Corvane.MessageID.NM_APP_TERMINATE, {});
})();
)js");
    const TAppRun run = RunUntilExit();
    EXPECT_TRUE(run.Finished) << run.Describe();
    EXPECT_FALSE(run.TimedOut) << run.Describe();
    EXPECT_EQ(run.ExitStatus, 0) << run.Describe();
}

// Sets each text as the window's form class (12) and reads it back (16).
TEST_F(TBridgeTest, TextOutsideAsciiArrivesIntact) {
    const std::vector<std::string> texts = {
        "Ünïcødé-表-😀",
        "àéîõü ÀÉÎÕÜ ßñç",
        "表計算ソフト 한국어 中文",
        "astral: 😀🎉 𝄞 𠀋",
        "script text: ' \" \\ </script> \u2028\u2029 \n\t\x01 end",
    };
    SetParam("texts", Strings(texts));
    WriteScriptApp(R"js(
(async () => {
  const echoed = [];
  for (const text of CorvaneTestConfig.params.texts) {
    Corvane.send(Corvane.MessageID.NM_WINDOW_UPDATE, { FormClass: text });
    const answer = await Corvane.requestAny(Corvane.MessageID.NM_WINDOW_READY, {}, { timeoutMs: 10000 });
    echoed.push(answer.FormClass);
  }
  await report("echoed", echoed);
  await reportDone();
})();
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("echoed"), Strings(texts)) << run.Describe();
}

// Answers sent faster than the page takes them wait in the queue and may run
// together; a receiving call that fails loses only its own message.
TEST_F(TBridgeTest, WaitingAnswersArriveInOrderAndAFailingOneLeavesTheRest) {
    WriteScriptApp(R"js(
(async () => {
  const receive = globalThis.ReceiveMessageFromCorvane;
  let answers = 0;
  globalThis.ReceiveMessageFromCorvane = (text) => {
    const id = JSON.parse(atob(text)).MessageID;
    if (id === Corvane.MessageID.NM_WINDOW_READY && ++answers % 4 === 2) throw new Error("failing on purpose");
    receive(text);
  };
  const classes = [];
  const last = new Promise((resolve) => {
    Corvane.on(Corvane.MessageID.NM_WINDOW_READY, (data) => {
      classes.push(data.FormClass);
      if (data.FormClass === "c39") resolve();
    });
  });
  for (let i = 0; i < 40; i++) {
    Corvane.send(Corvane.MessageID.NM_WINDOW_UPDATE, { FormClass: `c${i}` });
    Corvane.send(Corvane.MessageID.NM_WINDOW_READY, {});
  }
  await last;
  await report("classes", classes);
  await reportDone();
})();
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i)
        if ((i + 1) % 4 != 2) expected.push_back("c" + std::to_string(i));
    EXPECT_EQ(run.Result("classes"), Strings(expected)) << run.Describe();
    EXPECT_TRUE(run.PageErrors.empty()) << run.Describe();
}

// Large byte payloads take the page library's and the host's fast paths both
// ways; what is written comes back byte for byte.
TEST_F(TBridgeTest, LargeBytesRoundTripExactly) {
    const std::filesystem::path file = WorkDir() / "large.bin";
    SetParam("file", json::Value::String(file.string()));
    WriteScriptApp(R"js(
(async () => {
  const bytes = new Uint8Array(5000001);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (Math.imul(i, 2654435761) >>> 24) & 0xff;
  Corvane.files.writeBytes(CorvaneTestConfig.params.file, bytes);
  const read = await Corvane.files.readBytes(CorvaneTestConfig.params.file, { timeoutMs: 60000 });
  await report("same", read.length === bytes.length && read.every((byte, i) => byte === bytes[i]));
  await reportDone();
})();
)js");
    // Five megabytes each way take far longer in an instrumented build.
    const TAppRun run = RunUntilFinished(std::chrono::seconds{180});
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("same"), json::Value::Boolean(true)) << run.Describe();
    EXPECT_EQ(std::filesystem::file_size(file), 5000001u);
}

}  // namespace
}  // namespace corvane::e2e
