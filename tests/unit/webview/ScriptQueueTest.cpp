#include "WebBrowserFixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace corvane::webview::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ScriptQueueTest : public WebBrowserFixture {
protected:
    TZylWynWebBrowserJavaScriptCompleteEvent Record(const std::string& name) {
        return [this, name](const std::string& result) { Completed.push_back(name + "=" + result); };
    }
    std::vector<std::string> Completed;
};

TEST_F(ScriptQueueTest, RunsScriptsOneAtATimeInTheOrderQueued) {
    std::size_t startedWhenFirstCompleted = 0;
    Browser.ExecuteJavaScript("a()", [&](const std::string&) { startedWhenFirstCompleted = View->Scripts.size(); });
    Browser.ExecuteJavaScript("b()", Record("b"));
    Browser.ExecuteJavaScript("c()", Record("c"));
    EXPECT_THAT(View->Scripts, ElementsAre("a()"));

    View->CompleteNext("1");
    EXPECT_EQ(startedWhenFirstCompleted, 1u) << "the second script started before the first's completion";
    EXPECT_THAT(View->Scripts, ElementsAre("a()", "b()"));
    View->CompleteNext("2");
    EXPECT_THAT(View->Scripts, ElementsAre("a()", "b()", "c()"));
    View->CompleteNext("3");
    EXPECT_THAT(Completed, ElementsAre("b=2", "c=3"));

    // The queue is empty again: the next script starts at once.
    Browser.ExecuteJavaScript("d()");
    EXPECT_THAT(View->Scripts, ElementsAre("a()", "b()", "c()", "d()"));
}

TEST_F(ScriptQueueTest, AFailingScriptDoesNotStallTheQueue) {
    Browser.ExecuteJavaScript("throw 1", Record("a"));
    Browser.ExecuteJavaScript("b()");  // no completion event of its own
    Browser.ExecuteJavaScript("c()", Record("c"));

    View->CompleteNext("");
    View->CompleteNext("");
    View->CompleteNext("ok");
    EXPECT_THAT(View->Scripts, ElementsAre("throw 1", "b()", "c()"));
    EXPECT_THAT(Completed, ElementsAre("a=", "c=ok"));
}

TEST_F(ScriptQueueTest, AnImmediateScriptRunsAtOnceBesideTheOneInFlight) {
    Browser.ExecuteJavaScript("a()", Record("a"));
    Browser.ExecuteJavaScript("b()", Record("b"));
    Browser.ExecuteJavaScript("now()", Record("now"), true);
    EXPECT_THAT(View->Scripts, ElementsAre("a()", "now()"));

    // Its completion is not the queue's: the queue still waits for a().
    View->Complete(1, "x");
    EXPECT_THAT(Completed, ElementsAre("now=x"));
    EXPECT_THAT(View->Scripts, ElementsAre("a()", "now()"));

    View->CompleteNext("y");
    EXPECT_THAT(View->Scripts, ElementsAre("a()", "now()", "b()"));
}

TEST_F(ScriptQueueTest, WhenNotInitializedEachCallDropsTheOldestAndHandsOverTheNext) {
    Browser.ExecuteJavaScript("a()", Record("a"));
    Browser.ExecuteJavaScript("b()", Record("b"));
    Browser.DeInitialize();
    EXPECT_FALSE(Browser.Initialized());

    Browser.ExecuteJavaScript("c()", Record("c"));
    EXPECT_THAT(View->Scripts, ElementsAre("a()", "b()"));
}

TEST_F(ScriptQueueTest, WhenNotInitializedAScriptOnAnEmptyQueueIsDropped) {
    Browser.DeInitialize();
    Browser.ExecuteJavaScript("a()", Record("a"));
    Browser.ExecuteJavaScript("b()", Record("b"), true);
    EXPECT_THAT(View->Scripts, IsEmpty());
    EXPECT_THAT(Completed, IsEmpty());
}

TEST_F(ScriptQueueTest, ACompletionAfterTheComponentIsGoneStartsNothing) {
    auto browser = std::make_unique<TZylWynWebBrowser>();
    auto view = Platform.LastWebBrowser();
    browser->ExecuteJavaScript("a()", Record("a"));
    browser->ExecuteJavaScript("b()");
    browser.reset();

    view->CompleteNext("late");
    EXPECT_THAT(Completed, ElementsAre("a=late"));
    EXPECT_THAT(view->Scripts, ElementsAre("a()"));
}

TEST_F(ScriptQueueTest, CallsWaitingTogetherRunAsOneEvaluationInOrderEachGuarded) {
    Browser.QueueScriptCall("a()");
    Browser.QueueScriptCall("b()");
    Browser.QueueScriptCall("c() // to the end of the line");
    Browser.ExecuteJavaScript("d()", Record("d"));
    Browser.QueueScriptCall("e()");
    EXPECT_THAT(View->Scripts, ElementsAre("a()"));

    // A script that wants its result is never joined: it ends the batch.
    View->CompleteNext("");
    EXPECT_THAT(View->Scripts,
                ElementsAre("a()", "try{b()\n}catch(e){}\ntry{c() // to the end of the line\n}catch(e){}\n"));
    View->CompleteNext("");
    EXPECT_EQ(View->Scripts.back(), "d()");
    View->CompleteNext("4");
    EXPECT_THAT(Completed, ElementsAre("d=4"));
    // A lone call runs as it is.
    EXPECT_EQ(View->Scripts.back(), "e()");
    View->CompleteNext("");
    EXPECT_EQ(View->PendingCount(), 0u);
}

TEST_F(ScriptQueueTest, ALargeCallRunsAloneAndUnchanged) {
    const std::string large = "f('" + std::string(2 << 20, 'A') + "');";
    Browser.QueueScriptCall("a()");
    Browser.QueueScriptCall("b()");
    Browser.QueueScriptCall(large);
    Browser.QueueScriptCall("c()");
    View->CompleteNext("");
    EXPECT_EQ(View->Scripts.back(), "b()");  // the large one cannot join it
    View->CompleteNext("");
    EXPECT_EQ(View->Scripts.back(), large);
    View->CompleteNext("");
    EXPECT_EQ(View->Scripts.back(), "c()");
}

}  // namespace
}  // namespace corvane::webview::test
