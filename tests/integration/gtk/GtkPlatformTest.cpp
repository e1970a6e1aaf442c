#include "integration/gtk/GtkTestSupport.h"

#include "platform/Application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace corvane::test {
namespace {

using platform::Application;

class GtkApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!StartGtkApplication()) GTEST_SKIP() << "needs a display (DISPLAY is not set)";
    }
};

TEST_F(GtkApplicationTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> order;
    bool allOnMainThread = true;
    std::thread poster([&] {
        for (int i = 0; i < 50; ++i) {
            Application().PostToMainThread([&, i] {
                allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
                order.push_back(i);
            });
        }
    });
    poster.join();

    ASSERT_TRUE(SpinUntil([&] { return order.size() == 50; }));
    EXPECT_TRUE(allOnMainThread);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(GtkApplicationTest, WorkThatThrowsDoesNotStopLaterWork) {
    bool laterRan = false;
    Application().PostToMainThread([] { throw std::runtime_error("queued work failed"); });
    Application().PostToMainThread([&] { laterRan = true; });
    EXPECT_TRUE(SpinUntil([&] { return laterRan; }));
}

TEST_F(GtkApplicationTest, TimerTicksUntilStoppedFromItsOwnTick) {
    int ticks = 0;
    platform::TTimerId id = 0;
    id = Application().StartTimer(std::chrono::milliseconds(1), [&] {
        if (++ticks == 3) Application().StopTimer(id);
    });
    ASSERT_TRUE(SpinUntil([&] { return ticks == 3; }));

    // A later tick would show within a few more turns of a 1 ms timer.
    bool later = false;
    const auto probe = Application().StartTimer(std::chrono::milliseconds(20), [&] { later = true; });
    ASSERT_TRUE(SpinUntil([&] { return later; }));
    Application().StopTimer(probe);
    EXPECT_EQ(ticks, 3);
    Application().StopTimer(id);  // stopping again is harmless
}

TEST_F(GtkApplicationTest, TimerThatThrowsKeepsTicking) {
    int ticks = 0;
    const auto id = Application().StartTimer(std::chrono::milliseconds(1), [&] {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    EXPECT_TRUE(SpinUntil([&] { return ticks >= 3; }));
    Application().StopTimer(id);
}

TEST_F(GtkApplicationTest, TerminateBeforeRunMakesRunReturnAtOnce) {
    Application().Terminate();
    Application().Run();
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(GtkApplicationTest, TerminateInsideAModalWindowEndsTheModalLoopAndRun) {
    auto window = Application().CreateWindow();
    bool modalReturned = false;
    Application().PostToMainThread([&] {
        Application().PostToMainThread([] { Application().Terminate(); });
        window->ShowModal();
        modalReturned = true;
    });
    Application().Run();
    EXPECT_TRUE(modalReturned);
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(GtkApplicationTest, ProcessMessagesRunsPendingWorkWithoutWaiting) {
    bool ran = false;
    Application().PostToMainThread([&] { ran = true; });
    Application().ProcessMessages();
    EXPECT_TRUE(ran);
    Application().ProcessMessages();  // nothing pending: returns
}

}  // namespace
}  // namespace corvane::test
