// Only the application's own pages reach the host: pages of another origin,
// in a frame or after the main frame went there, have no bridge, and the
// local file routes answer only requests that carry the host's cookie.

#include "e2e/harness/E2eTest.h"

#include <gmock/gmock.h>
#include <httplib.h>

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;

// What a page of another origin tries: the two posts (37 writes the file
// params.path, 268 ends the host) through every way it might find.
const char* const ForeignPrelude = R"js(
const params = new URLSearchParams(location.search);
const message = (id, data) => btoa(JSON.stringify({ MessageID: id, MessageData: data }));
const writeFile = message(37, { FileName: params.get("path"), Text: "written by another origin" });
const terminate = message(268, {});
// The event that the host's script in an own page raises for each post.
const bridgeEvent = "corvane-bridge-post-ZylCorvane";
const tried = {};
function attempt(name, action) {
  try {
    action();
    tried[name] = "done";
  } catch (error) {
    tried[name] = error.name;
  }
}
)js";

// Each way is tried with both texts, and since the outcomes are kept by name, the second text's
// outcome replaces the first's: the object holds one entry for each way. The outcomes go to the
// embedding page with postMessage, which works between origins; the target "*" is needed because
// the frame is not told its parent's origin.
const char* const ForeignFrame = R"js(
for (const text of [writeFile, terminate]) {
  attempt("handler", () => window.webkit.messageHandlers.ZylCorvane.postMessage(text));
  attempt("parentHandler", () => parent.webkit.messageHandlers.ZylCorvane.postMessage(text));
  attempt("event", () => document.dispatchEvent(new CustomEvent(bridgeEvent, { detail: text, cancelable: true })));
  attempt("parentEvent", () => parent.document.dispatchEvent(new CustomEvent(bridgeEvent, { detail: text })));
}
parent.postMessage(tried, "*");
)js";

// Only the write is tried here. The way back is outside attempt and comes last, so the page
// returns whatever the posts did; the outcomes travel in the query as "?away=...", because this
// page shares no storage with the page it returns to.
const char* const ForeignTopPage = R"js(
attempt("handler", () => window.webkit.messageHandlers.ZylCorvane.postMessage(writeFile));
attempt("event", () => document.dispatchEvent(new CustomEvent(bridgeEvent, { detail: writeFile, cancelable: true })));
location.href = params.get("home") + "?away=" + encodeURIComponent(JSON.stringify(tried));
)js";

// Prelude and script share one script element, so the script can use the prelude's constants. A
// closing script tag inside the given text would end the element early.
std::string Page(const std::string& script) {
    return "<!DOCTYPE html><html><body><script>" + std::string(ForeignPrelude) + script + "</script></body></html>";
}

// A second loopback server: another site on this machine, another origin.
class TForeignSite {
public:
    // The port is bound on the constructing thread and only the serving goes to FThread, so Port()
    // is valid as soon as the object exists.
    TForeignSite() {
        FServer.Get("/frame.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(Page(ForeignFrame), "text/html");
        });
        FServer.Get("/away.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(Page(ForeignTopPage), "text/html");
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::jthread([this] { FServer.listen_after_bind(); });
    }
    // Stopping makes listen_after_bind return; without it the join of FThread would wait for good.
    ~TForeignSite() { FServer.stop(); }

    int Port() const { return FPort; }

private:
    // Must stay above FThread: members are destroyed in reverse order, so the thread is joined
    // while the server it runs on still exists.
    httplib::Server FServer;
    int FPort = 0;
    std::jthread FThread;  // joined once the destructor has stopped the server
};

// The page's answer to 16 is its form class; it comes after anything that
// the posts before it could have caused.
const char* const OwnPrelude = R"js(
const params = CorvaneTestConfig.params;
async function answeredBy() {
  const answer = await Corvane.requestAny(Corvane.MessageID.NM_WINDOW_READY, {}, { timeoutMs: 10000 });
  return answer.FormClass;
}
)js";

// Counts matches that do not overlap, since the search goes on behind the last match: "aa" is
// found twice in "aaaa", at 0 and 2. The part must not be empty, or the position would never
// advance.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Builds the object that the foreign page's script is expected to send: the name of each way with
// "done" when the call returned, or else the name of the error it threw.
json::Value Tried(std::initializer_list<std::pair<const char*, const char*>> outcomes) {
    json::Value tried = json::Value::MakeObject();
    for (const auto& [name, outcome] : outcomes) tried.add(name, json::Value::String(outcome));
    return tried;
}

// The foreign site is a member and so already listens when SetUp puts its port into the page's
// parameters. Each test gets a server of its own, stopped with the fixture.
class TOwnPagesTest : public TE2eTest {
protected:
    void SetUp() override {
        TE2eTest::SetUp();
        SetParam("foreignPort", json::Value::Number(FForeignSite.Port()));
        SetParam("path", json::Value::String(TargetPath().string()));
    }

    // Nothing in the tests creates this file, so its existence would mean that a foreign post 37
    // was carried out.
    fs::path TargetPath() const { return WorkDir() / "written by another origin"; }
    void ExpectAwayAndBack(bool debugMode);
    // Scheme, host and port, as a browser writes an origin, without a closing slash.
    std::string ForeignOrigin() const { return "http://127.0.0.1:" + std::to_string(FForeignSite.Port()); }

private:
    TForeignSite FForeignSite;
};

// The frame's posts are judged by their effects: no file, and a host that still answers and runs
// until the test ends it. The page listens for the frame's findings before it adds the frame, so
// the message cannot be missed.
TEST_F(TOwnPagesTest, FrameOfAnotherOriginNeitherWritesNorEndsTheHost) {
    WriteScriptApp(std::string(OwnPrelude) + R"js(
(async () => {
  const findings = new Promise((resolve) => addEventListener("message", (event) => resolve(event.data)));
  const frame = document.createElement("iframe");
  frame.src = `http://127.0.0.1:${params.foreignPort}/frame.html?${new URLSearchParams({ path: params.path })}`;
  document.body.append(frame);
  await report("frame", await findings);
  await report("answeredAfter", await answeredBy());
  await reportDone();
})();
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    // The TypeErrors come from reading through a webkit object that the frame does not have; the
    // SecurityErrors come from the browser refusing to let it read its parent. "done" for the
    // event only means that raising it on the frame's own document threw nothing.
    EXPECT_EQ(run.Result("frame"), Tried({{"handler", "TypeError"},
                                          {"parentHandler", "SecurityError"},
                                          {"event", "done"},
                                          {"parentEvent", "SecurityError"}}))
        << run.Describe();
    // This answer was requested after the frame had made all its posts, so the file check below
    // does not run too early.
    EXPECT_EQ(run.Result("answeredAfter"), json::Value::String("TestForm")) << run.Describe();
    EXPECT_FALSE(fs::exists(TargetPath()));
    // A host ended by message 268 would have gone before the test's own SIGTERM.
    EXPECT_EQ(run.TermSignal, SIGTERM) << "the host did not run until the test ended it\n" << run.Describe();
}

// Our page goes to a page of another origin, which tries to post 37 and
// comes back. In debug mode the host says on standard error that it dropped
// the post; otherwise it says nothing.
void TOwnPagesTest::ExpectAwayAndBack(bool debugMode) {
    // The same page runs twice. Without "away" in its address it keeps the first answer in
    // sessionStorage, which lasts through the trip within one window, and leaves; with it, the
    // page reports everything and finishes. The home address carries no query, so the foreign page
    // can append "?away=" directly.
    WriteScriptApp(std::string(OwnPrelude) + R"js(
(async () => {
  const away = new URLSearchParams(location.search).get("away");
  if (away === null) {
    sessionStorage.setItem("before", await answeredBy());
    const query = new URLSearchParams({ path: params.path, home: location.origin + location.pathname });
    location.href = `http://127.0.0.1:${params.foreignPort}/away.html?${query}`;
    return;
  }
  await report("before", sessionStorage.getItem("before"));
  await report("away", JSON.parse(away));
  await report("after", await answeredBy());
  await reportDone();
})();
)js",
                   debugMode);
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("before"), json::Value::String("TestForm")) << run.Describe();
    // The page was in the main frame, so there are no parent entries to expect.
    EXPECT_EQ(run.Result("away"), Tried({{"handler", "TypeError"}, {"event", "done"}})) << run.Describe();
    EXPECT_EQ(run.Result("after"), json::Value::String("TestForm")) << run.Describe();
    EXPECT_FALSE(fs::exists(TargetPath()));
    // The event the page raised reached the host, which dropped it.
    EXPECT_EQ(Occurrences(run.Stderr, "dropped a message"), debugMode ? 1u : 0u) << run.Describe();
    if (debugMode) {
        // The comma closes the port number: without it, port 4312 would also match a line about
        // 43120.
        const std::string line = "corvane: dropped a message to ZylCorvane from " + ForeignOrigin() + ",";
        EXPECT_THAT(run.Stderr, testing::HasSubstr(line));
    }
}

TEST_F(TOwnPagesTest, PageOfAnotherOriginInTheMainFrameCannotWriteAndOurPageIsAnsweredAfter) {
    ExpectAwayAndBack(false);
}

TEST_F(TOwnPagesTest, InDebugModeTheDroppedPostIsToldOnStandardError) {
    ExpectAwayAndBack(true);
}

// The page first writes and reads the file; then the test's own process sends the same requests to
// the same port while the host still runs. The page reports its port after both of its fetches, so
// the file is complete when the test starts.
TEST_F(TOwnPagesTest, OwnPageReadsAndWritesLocalFilesAndALocalProcessWithoutTheCookieCannot) {
    const fs::path path = WorkDir() / "local-file.txt";
    SetParam("localFile", json::Value::String(path.string()));
    WriteScriptApp(R"js(
(async () => {
  const url = "/?localfile=" + encodeURIComponent(CorvaneTestConfig.params.localFile);
  const written = await fetch(url, { method: "POST", body: JSON.stringify({ Bytes: btoa("from our page") }) });
  await report("written", written.status);
  const read = await fetch(url + "&guid=g-7");
  await report("read", await read.json());
  await report("port", Number(location.port));
  await reportDone();
})();
)js");
    // These stay empty when no port or no response arrives, and an empty optional does not equal
    // 403, so a request that was never answered fails the test.
    std::optional<int> readStatus;
    std::optional<int> writeStatus;
    std::string readBody;
    const TAppRun run = RunUntilFinished([&](TAppProcess& app) {
        const json::Value port = WaitForResult(app, "port");
        if (!port.isNumber()) return;
        // Every header as the page sends them, but no cookie.
        const std::string host = "127.0.0.1:" + port.text();
        const httplib::Headers headers{{"Host", host}, {"Origin", "http://" + host}};
        httplib::Client client("127.0.0.1", std::stoi(port.text()));
        const std::string query = "/?localfile=" + path.string();
        if (const auto read = client.Get(query, headers)) {
            readStatus = read->status;
            readBody = read->body;
        }
        // The body differs from the page's, so a write that was carried out would show in the last
        // check on the file.
        if (const auto write = client.Post(query, headers, R"({"Bytes":"aW50cnVkZXI="})", "application/json")) {
            writeStatus = write->status;
        }
    });
    ASSERT_TRUE(run.Finished) << run.Describe();
    // The guid of the query comes back as GUID, and Bytes must be the same base64 text that the
    // page posted.
    json::Value read = json::Value::MakeObject();
    read.add("GUID", json::Value::String("g-7"));
    read.add("Bytes", json::Value::String("ZnJvbSBvdXIgcGFnZQ=="));
    EXPECT_EQ(run.Result("written"), json::Value::Number(200)) << run.Describe();
    EXPECT_EQ(run.Result("read"), read) << run.Describe();
    EXPECT_EQ(readStatus, 403);
    // The padding is left out of the search, so the content would be found even if the "=" signs
    // were written differently.
    EXPECT_EQ(readBody.find("ZnJvbSBvdXIgcGFnZQ"), std::string::npos) << readBody;
    EXPECT_EQ(writeStatus, 403);
    EXPECT_EQ(ReadTextFile(path), "from our page");
}

}  // namespace
}  // namespace corvane::e2e
