// A native plug-in loaded by the page (273), called (276, 275) and raising an
// event (1024) from a thread of its own.

#include "e2e/services/ServiceTest.h"

#include <gtest/gtest.h>

namespace corvane::e2e {
namespace {

using TPluginTest = TServiceTest;

TEST_F(TPluginTest, FunctionAnswersTextAndAnEventFromThePluginsThreadReachesThePage) {
    // Quotes, accents, CJK and an emoji show whether the text survives each step to the plug-in
    // and back; the echo is compared as a string, not as parsed JSON.
    const std::string json = R"({"greeting":"grüß dich, 世界 😀"})";
    const std::string eventText = "from the worker: 表 😀";
    SetParam("plugin", json::Value::String(CORVANE_EXAMPLE_PLUGIN));
    SetParam("json", json::Value::String(json));
    SetParam("eventText", json::Value::String(eventText));
    // The event handler is registered before RaiseEventFromThread is sent, because an event raised
    // earlier would find no listener. The timer rejects the promise if no event comes, which ends
    // the body with a reported "failure" instead of leaving the page waiting until the run's
    // limit.
    WritePageTest(R"js(
  const Name = params.plugin;
  const loaded = await Corvane.requestAny(M.NM_DLL_LOAD, { Name }, answerWithin);
  await report("loaded", loaded.Result !== 0);
  const echo = await Corvane.requestAny(M.NM_DLL_EXEC_FUNC, { Name, Func: "Echo", JSON: params.json }, answerWithin);
  await report("echo", echo.Result);
  const event = new Promise((resolve, reject) => {
    Corvane.on(M.NM_USER, resolve);
    setTimeout(() => reject(new Error("no plug-in event")), answerWithin.timeoutMs);
  });
  Corvane.send(M.NM_DLL_EXEC_PROC, { Name, Proc: "RaiseEventFromThread", JSON: params.eventText });
  await report("event", await event);
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("loaded"), json::Value::Boolean(true)) << run.Describe();
    EXPECT_EQ(run.Result("echo"), json::Value::String(json)) << run.Describe();
    // The page reports the event's data object as it came, so the comparison covers the whole
    // object and an additional member would fail it too.
    json::Value event = json::Value::MakeObject();
    event.add("ID", json::Value::Number(8));
    event.add("Data", json::Value::String(eventText));
    EXPECT_EQ(run.Result("event"), event) << run.Describe();
}

}  // namespace
}  // namespace corvane::e2e
