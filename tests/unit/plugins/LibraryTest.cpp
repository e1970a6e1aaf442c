/*
 * Drives plug-in loading through page messages against a real shared library: 273 loads, 274
 * frees, 275 calls a procedure, 276 calls a function, and 1024 carries an event back to the page.
 * Loading and calling are answered, freeing is not, so the tests count sent messages and skip
 * those that came before. The loaded library is process state, which is why some tests ask the
 * dynamic loader directly instead of relying on answers.
 */
#include "support/PageFixture.h"

#include "json/Parser.h"

#include <dlfcn.h>

#include <fstream>

namespace corvane::test {
namespace {

const std::string Plugin = CORVANE_EXAMPLE_PLUGIN;

class LibraryTest : public PageFixture {
protected:

    // The object is left open on purpose: callers append either "}" or more keys and the closing
    // brace.
    static std::string Name(const std::string& library) { return R"({"Name":)" + Quote(library); }

    // The "Result" of loading `library`, or -1 when nothing was answered.
    std::int64_t LoadResult(const std::string& library) {
        // Comparing counts tells silence from an answer, so an ignored request gives -1 while a
        // failed load gives 0.
        const std::size_t before = Sent().size();
        Post(273, Name(library) + "}");
        const std::vector<std::string> sent = Sent();
        if (sent.size() != before + 1) return -1;
        const std::optional<json::Value> message = json::Parse(sent.back());
        EXPECT_EQ(message->find("MessageID")->text(), "273");
        return std::stoll(message->find("MessageData")->find("Result")->text());
    }

    static bool PluginIsLoaded() {
        // RTLD_NOLOAD loads nothing and returns a handle only if the library is already resident.
        // That handle still adds a reference, so it must be closed or the check itself would keep
        // the library loaded.
        void* handle = dlopen(Plugin.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }

    // The messages sent after the first `count`.
    std::vector<std::string> SentAfter(std::size_t count) {
        std::vector<std::string> sent = Sent();
        // The clamp keeps the range valid when fewer than `count` messages exist; the result is
        // then empty.
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(std::min(count, sent.size())));
        return sent;
    }
};

TEST_F(LibraryTest, LoadsOnceUntilFreedAndStaysLoadedAfterTheConnector) {
    EXPECT_GT(LoadResult(Plugin), 0);
    EXPECT_EQ(LoadResult(Plugin), 0) << "a name already loaded is not loaded twice";
    Post(274, Name(Plugin) + "}");
    EXPECT_EQ(Sent().size(), 2u) << "freeing is not answered";
    EXPECT_FALSE(PluginIsLoaded());
    EXPECT_GT(LoadResult(Plugin), 0);
    EXPECT_TRUE(PluginIsLoaded());

    // Destroying the connector differs from message 274: the library stays mapped.
    connector.reset();
    EXPECT_TRUE(PluginIsLoaded()) << "a plug-in's threads may still run its code";
}

TEST_F(LibraryTest, ALibraryThatCannotBeLoadedAnswersZero) {
    EXPECT_EQ(LoadResult((dir / "missing.so").string()), 0);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load is tried.
    std::ofstream(dir / "not-a-library.so") << "text";
    EXPECT_EQ(LoadResult((dir / "not-a-library.so").string()), 0);
    // The two failed loads were answered, hence the 2 skipped below. A call on a failed name still
    // gets an empty result.
    Post(276, Name((dir / "missing.so").string()) + R"(,"Func":"Greeting"})");
    EXPECT_EQ(SentAfter(2), std::vector<std::string>{Message(276, R"({"Result":""})")}) << "no entry was made";
}

TEST_F(LibraryTest, CallsProceduresAndFunctionsWithTextsBothWays) {
    ASSERT_GT(LoadResult(Plugin), 0);
    const std::string library = Name(Plugin);
    // Requests in order, each with the answer it gets.
    const std::vector<std::pair<std::pair<int, std::string>, std::string>> steps = {
        {{276, library + R"(,"Func":"Greeting"})"}, R"({"Result":"Hello from the example plug-in"})"},
        {{276, library + R"(,"Func":"Echo","JSON":"{\"a\":\"caf\u00e9 \u8868 \ud83d\ude00\"}"})"},
         R"({"Result":"{\"a\":\"caf\u00e9 \u8868 \ud83d\ude00\"}"})"},
        {{276, library + R"(,"Func":"Echo","JSON":""})"}, R"({"Result":""})"},
        {{276, library + R"(,"Func":"Stored"})"}, R"({"Result":""})"},  // a null result
        {{275, library + R"(,"Proc":"Store","JSON":"kept \ud83d\ude00","GUID":"g"})"}, "{}"},
        {{276, library + R"(,"Func":"Stored"})"}, R"({"Result":"kept \ud83d\ude00"})"},
        {{275, library + R"(,"Proc":"Clear"})"}, "{}"},
        {{276, library + R"(,"Func":"Stored"})"}, R"({"Result":""})"},
    };
    for (const auto& [request, answer] : steps) {
        const std::size_t before = Sent().size();
        Post(request.first, request.second);
        EXPECT_EQ(SentAfter(before), std::vector<std::string>{Message(request.first, answer)}) << request.second;
    }
}

TEST_F(LibraryTest, UnknownLibrariesAndExportsStillAnswerButIncompleteRequestsDoNot) {
    ASSERT_GT(LoadResult(Plugin), 0);
    // The first four are complete but name an unknown library or export, and get an empty answer.
    // The other five stay silent: four lack a required key or use another one in its place, and
    // the last is a free, which has no answer.
    const std::vector<std::pair<int, std::string>> requests = {
        {276, Name("never-loaded.so") + R"(,"Func":"Greeting"})"},
        {275, Name("never-loaded.so") + R"(,"Proc":"Clear"})"},
        {276, Name(Plugin) + R"(,"Func":"NoSuchFunction","JSON":"x"})"},
        {275, Name(Plugin) + R"(,"Proc":"NoSuchProcedure"})"},
        {275, Name(Plugin) + "}"},
        {276, Name(Plugin) + R"(,"Proc":"Greeting"})"},
        {275, R"({"Proc":"Clear"})"},
        {273, R"({"Library":"x"})"},
        {274, Name("never-loaded.so") + "}"},
    };
    for (const auto& [id, data] : requests) Post(id, data);
    EXPECT_EQ(SentAfter(1), (std::vector<std::string>{Message(276, R"({"Result":""})"), Message(275, "{}"),
                                                      Message(276, R"({"Result":""})"), Message(275, "{}")}));
}

TEST_F(LibraryTest, NamesDifferingInLetterCaseAreTwoEntries) {
    // Both links lead to one file, so only the text of the name can tell the entries apart.
    // Freeing one must leave the other callable.
    std::filesystem::create_symlink(Plugin, dir / "Example.so");
    std::filesystem::create_symlink(Plugin, dir / "example.so");
    const std::string upper = (dir / "Example.so").string();
    const std::string lower = (dir / "example.so").string();
    EXPECT_GT(LoadResult(upper), 0);
    EXPECT_GT(LoadResult(lower), 0);

    Post(274, Name(upper) + "}");
    Post(276, Name(lower) + R"(,"Func":"Greeting"})");
    Post(276, Name(upper) + R"(,"Func":"Greeting"})");
    EXPECT_EQ(SentAfter(2), (std::vector<std::string>{Message(276, R"({"Result":"Hello from the example plug-in"})"),
                                                      Message(276, R"({"Result":""})")}));
}

TEST_F(LibraryTest, AnEventRaisedDuringACallReachesThePageAtOnce) {
    ASSERT_GT(LoadResult(Plugin), 0);
    // The event is sent while the procedure is still running, so 1024 precedes the answer to 275.
    Post(275, Name(Plugin) + R"(,"Proc":"RaiseEvent","JSON":"abc"})");
    EXPECT_EQ(SentAfter(1), (std::vector<std::string>{Message(1024, R"({"ID":7,"Data":"abc"})"), Message(275, "{}")}));
}

TEST_F(LibraryTest, AnEventFromAnotherThreadArrivesOnTheMainLoop) {
    ASSERT_GT(LoadResult(Plugin), 0);
    // Both calls are answered before the event appears. It waits until `ProcessMessages` runs the
    // main loop, and the later skip of 3 covers the load and these two answers.
    Post(275, Name(Plugin) + R"(,"Proc":"RaiseEventFromThread","JSON":"from the worker \u00e9"})");
    Post(275, Name(Plugin) + R"(,"Proc":"JoinWorker"})");
    EXPECT_EQ(SentAfter(1), (std::vector<std::string>{Message(275, "{}"), Message(275, "{}")}));

    platform.App().ProcessMessages();
    EXPECT_EQ(SentAfter(3), std::vector<std::string>{Message(1024, R"({"ID":8,"Data":"from the worker \u00e9"})")});
}

TEST_F(LibraryTest, NothingIsDeliveredOnceTheConnectorIsGone) {
    ASSERT_GT(LoadResult(Plugin), 0);
    Post(275, Name(Plugin) + R"(,"Proc":"RaiseEventFromThread","JSON":"late"})");
    Post(275, Name(Plugin) + R"(,"Proc":"JoinWorker"})");
    // Counted while the late event is still waiting, so running the loop after the connector is
    // gone must add nothing.
    const std::size_t before = Sent().size();

    connector.reset();
    platform.App().ProcessMessages();
    EXPECT_EQ(Sent().size(), before);
}

TEST_F(LibraryTest, EventsGoToThePageThatLoadedALibraryLast) {
    auto secondBrowser = std::make_unique<webview::TZylWynWebBrowser>();
    // Fetched right after the browser is created, because the fake platform hands out the latest
    // one.
    const std::shared_ptr<fakes::FakeWebBrowser> secondPage = platform.LastWebBrowser();
    auto second = std::make_unique<bridge::TCorvaneConnector>();
    second->SetBrowser(secondBrowser.get());
    second->SetIsTypescript(true);

    ASSERT_GT(LoadResult(Plugin), 0);
    // The second page loads the same library after the first and so becomes the event target. The
    // answer to a call still goes to the page that asked.
    fakes::PostMessage(*secondPage, 273, Name(Plugin) + "}");
    Post(275, Name(Plugin) + R"(,"Proc":"RaiseEvent","JSON":"one"})");
    EXPECT_EQ(SentAfter(1), std::vector<std::string>{Message(275, "{}")});
    EXPECT_EQ(fakes::SentMessageTexts(*secondPage).back(), Message(1024, R"({"ID":7,"Data":"one"})"));

    // The target is not handed back to the first page.
    second.reset();
    // With the second page gone the event reaches nobody here: the first page gets only its
    // answer.
    Post(275, Name(Plugin) + R"(,"Proc":"RaiseEvent","JSON":"two"})");
    EXPECT_EQ(SentAfter(2), std::vector<std::string>{Message(275, "{}")});
    EXPECT_TRUE(PluginIsLoaded()) << "the first page still holds it";
}

}  // namespace
}  // namespace corvane::test
