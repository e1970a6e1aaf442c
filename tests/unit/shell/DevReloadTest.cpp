/*
 * Checks that changes in a watched folder reload the pages of the open windows, with a timer in
 * between so that a burst of changes costs one reload. The fixture replaces the platform's folder
 * watcher with one that does nothing and keeps the callback, which a test calls to stand for a
 * change on disk. Pages reload when FireTimers runs the pending timer, and the number of reloads
 * is read from the calls the fake pages recorded.
 */
#include "fakes/FakePlatform.h"
#include "shell/DevReload.h"
#include "shell/NativeForm.h"
#include "shell/ProcessState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace corvane;
using namespace corvane::shell;

namespace {

class TNoWatcher final : public platform::IFileWatcher {};

// Two windows with fake pages, and the folder watcher's notice in the test's hands.
class DevReloadTest : public testing::Test {
protected:
    DevReloadTest() {
        platform.SetFolderWatchers([this](const std::string& path, std::function<void()> onChange) {
            FWatched = path;
            FChanged = std::move(onChange);
            return std::make_unique<TNoWatcher>();
        });
        for (int i = 0; i < 2; ++i) {
            auto& form = forms.emplace_back(std::make_unique<TCustomNativeForm>(platform.App().CreateWindow(), nullptr));
            // The process-wide list holds bare pointers, while forms owns the windows.
            ProcessState().Windows.push_back(form.get());
            form->SetUpPage("http://127.0.0.1:8080/index.html");
        }
    }

    ~DevReloadTest() override {
        // The windows go first, then the process-wide state is reset so that the next test in this
        // process starts with an empty list.
        forms.clear();
        ProcessState() = TProcessState{};
    }

    // How often each page was reloaded since it was set up.
    std::vector<long> Reloads() const {
        std::vector<long> counts;
        for (const auto& form : forms) {
            const auto& calls = dynamic_cast<fakes::FakeWebBrowser&>(*form->WebBrowser()->Platform()).Calls;
            // The reload from setup is taken off, so a page with two recorded Reload calls counts
            // as 1.
            counts.push_back(std::count(calls.begin(), calls.end(), "Reload") - FSetUpReloads);
        }
        return counts;
    }

    fakes::FakePlatform platform;
    std::vector<std::unique_ptr<TCustomNativeForm>> forms;
    std::string FWatched;
    std::function<void()> FChanged;
    // Setting up a page outside debug mode reloads it once.
    const long FSetUpReloads = 1;
};

TEST_F(DevReloadTest, ChangesCloseTogetherReloadEveryPageOnce) {
    const TDevReload reload("/work/app");
    ASSERT_TRUE(reload.Watching());
    EXPECT_EQ(FWatched, "/work/app");

    // Three changes leave one timer pending and no page reloaded yet.
    FChanged();
    FChanged();
    FChanged();
    EXPECT_EQ(Reloads(), (std::vector<long>{0, 0}));
    EXPECT_EQ(platform.App().TimerCount(), 1u);

    platform.App().FireTimers();
    EXPECT_EQ(Reloads(), (std::vector<long>{1, 1}));
    EXPECT_EQ(platform.App().TimerCount(), 0u);

    // A change after the timer has fired starts a new round, which takes the counts from 1 to 2.
    FChanged();
    platform.App().FireTimers();
    EXPECT_EQ(Reloads(), (std::vector<long>{2, 2}));
}

TEST_F(DevReloadTest, APendingReloadGoesWithIt) {
    auto reload = std::make_unique<TDevReload>("/work/app");
    FChanged();
    // The pending timer has to go with the object, or it would later fire for one that no longer
    // exists.
    reload.reset();
    EXPECT_EQ(platform.App().TimerCount(), 0u);
    EXPECT_EQ(Reloads(), (std::vector<long>{0, 0}));
}

TEST_F(DevReloadTest, WithoutAWatcherNothingReloads) {
    // With an empty function as the factory no watcher can be made, and the object reports that it
    // is not watching.
    platform.SetFolderWatchers({});
    EXPECT_FALSE(TDevReload("/work/app").Watching());
}

}  // namespace
