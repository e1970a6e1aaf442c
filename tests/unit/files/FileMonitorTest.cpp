/*
 * Checks that the page is told when a watched path appears, changes or disappears. A path is added
 * by a bridge message, its time stamp is remembered, and a later check that finds a different
 * stamp sends one change message. Checks are started by a timer or by a notice from a platform
 * watcher; the tests replace both with fakes and fire them by hand, so nothing waits for real
 * time. The last class tests the stamp function itself, on which all of this rests.
 */
#include "FilesFixture.h"

#include "bridge/Protocol.h"
#include "platform/FileWatcher.h"
#include "services/files/FileMonitors.h"

#include <cstdlib>
#include <memory>

using namespace corvane;
using test::ReadBytes;
using test::WriteBytes;

namespace {

// What the fake platform watcher was asked to watch; `Notify` plays a change notice.
struct TFakeWatch {
    std::string Path;
    std::function<void()> Notify;
    // The record is shared between the test and the fake watcher, so this flag can still be read
    // after the watcher has been destroyed.
    bool Alive = true;
};

class TFakeWatcher : public platform::IFileWatcher {
public:
    explicit TFakeWatcher(std::shared_ptr<TFakeWatch> watch) : FWatch(std::move(watch)) {}
    // Leaves a mark in the shared record, which is how a test sees that the monitor let go of its
    // watcher.
    ~TFakeWatcher() override { FWatch->Alive = false; }

private:
    std::shared_ptr<TFakeWatch> FWatch;
};

constexpr std::time_t T = 1683356889;  // some second in 2023

class FileMonitorTest : public test::FilesFixture {
protected:
    void SetUp() override {
        FilesFixture::SetUp();
        platform.SetFileWatchers([this](const std::string& path, std::function<void()> notify) {
            // The record is stored first and then handed to the watcher. The index in the list is
            // thus the order in which watchers were requested.
            watches.push_back(std::make_shared<TFakeWatch>(TFakeWatch{path, std::move(notify)}));
            return std::make_unique<TFakeWatcher>(watches.back());
        });
    }

    // The text goes between the quotes unescaped, so a path with backslashes must already be in
    // escaped form, as BackslashForm returns it.
    void Add(const std::string& pathText) { Post(bridge::NM_FILEWATCH_ADD, R"({"Path":")" + pathText + R"("})"); }
    void Remove(const std::string& pathText) {
        Post(bridge::NM_FILEWATCH_REMOVE, R"({"Path":")" + pathText + R"("})");
    }
    void Tick() { platform.App().FireTimers(); }

    // The "Path" of every change message sent so far, as JSON text.
    std::vector<std::string> Reported() {
        std::vector<std::string> paths;
        for (const std::string& message : Sent()) {
            const std::string prefix = R"({"MessageID":45,"MessageData":{"Path":")";
            EXPECT_TRUE(message.starts_with(prefix) && message.ends_with("\"}}")) << message;
            // Cuts off the fixed start and the three closing characters, a quote and two braces.
            // The escapes inside the path stay as they are, so expected values must be JSON text
            // too.
            paths.push_back(message.substr(prefix.size(), message.size() - prefix.size() - 3));
        }
        return paths;
    }

    std::vector<std::shared_ptr<TFakeWatch>> watches;
};

using Paths = std::vector<std::string>;

TEST_F(FileMonitorTest, OneTimerOf2000MsFromTheFirstAddUntilTheConnectorGoes) {
    // A removal that comes before any addition must not create the collection, and so no timer.
    Remove(PathOf("f"));
    EXPECT_EQ(platform.App().TimerCount(), 0u) << "removing creates nothing";

    Add(PathOf("f"));
    Add(PathOf("g"));
    ASSERT_EQ(platform.App().TimerCount(), 1u);
    EXPECT_EQ(platform.App().TimerInterval(1), std::chrono::milliseconds(2000));

    Remove(PathOf("f"));
    Remove(PathOf("g"));
    EXPECT_EQ(platform.App().TimerCount(), 1u) << "the last removal does not stop the timer";

    connector.reset();
    EXPECT_EQ(platform.App().TimerCount(), 0u);
}

TEST_F(FileMonitorTest, ReportsCreationChangesBothWaysAndDeletion) {
    const std::string f = PathOf("f");
    Add(f);
    Tick();
    EXPECT_EQ(Reported(), Paths{}) << "still missing";

    WriteBytes(f, "one");
    // Setting the time by hand makes each step a known change of stamp, whatever the clock says
    // and however fast the test runs.
    SetModified(f, T);
    Tick();
    EXPECT_EQ(Reported(), Paths{f}) << "created";
    Tick();
    EXPECT_EQ(Reported(), Paths{f}) << "each change once";

    SetModified(f, T + 5);
    Tick();
    // This time lies before the previous one. It is reported all the same, so a check compares for
    // difference and not for newer.
    SetModified(f, T - 100);
    Tick();
    EXPECT_EQ(Reported(), (Paths{f, f, f})) << "newer and older";

    std::filesystem::remove(f);
    Tick();
    EXPECT_EQ(Reported(), (Paths{f, f, f, f})) << "deleted";
}

TEST_F(FileMonitorTest, ChangesWithinTheSameSecondAreNotSeen) {
    const std::string f = PathOf("f");
    WriteBytes(f, "one");
    SetModified(f, T);
    Add(f);

    WriteBytes(f, "two, longer");
    // Content and size differ and the time is almost a second later, yet the whole second is still
    // T. The stamp stays equal and the change goes unreported.
    SetModified(f, T, 999'999'999);
    Tick();

    EXPECT_EQ(Reported(), Paths{});
}

TEST_F(FileMonitorTest, FolderHasTheMissingFileStamp) {
    const std::string f = PathOf("f");
    Add(f);
    // A folder gets the same stamp as a missing path, so creating one where nothing was is no
    // change. The file that replaces it below has a real stamp and is reported once.
    std::filesystem::create_directory(f);
    Tick();
    EXPECT_EQ(Reported(), Paths{}) << "a folder looks like nothing there";

    std::filesystem::remove(f);
    WriteBytes(f, "file now");
    Tick();
    EXPECT_EQ(Reported(), Paths{f});
}

TEST_F(FileMonitorTest, SamePathTwiceReportsTwiceAndOneRemoveDropsBoth) {
    const std::string f = PathOf("f");
    Add(f);
    // The second addition makes a second item with its own remembered stamp, so one change gives
    // two messages.
    Add(f);
    WriteBytes(f, "one");
    Tick();
    EXPECT_EQ(Reported(), (Paths{f, f}));

    Remove(f);
    // Deleting the file would be a change for any item left, so the unchanged count proves that
    // one removal dropped both.
    std::filesystem::remove(f);
    Tick();
    EXPECT_EQ(Reported(), (Paths{f, f}));
}

TEST_F(FileMonitorTest, ReportsThePathAsSentAndRemovesByItsNormalForm) {
    const std::string sent = BackslashForm(PathOf("f"));
    Add(sent);
    Add(PathOf("f"));
    WriteBytes(PathOf("f"), "one");
    Tick();
    // Both items watch the same file, but each reports the spelling it was added with. The item
    // added last comes first because the check runs backwards.
    EXPECT_EQ(Reported(), (Paths{PathOf("f"), sent}));

    Remove(sent);
    std::filesystem::remove(PathOf("f"));
    Tick();
    EXPECT_EQ(Reported(), (Paths{PathOf("f"), sent})) << "either form removes both";
}

TEST_F(FileMonitorTest, RemoveMatchesExactlyAndChecksRunLastFirst) {
    Add(PathOf("a"));
    Add(PathOf("b"));
    // Neither removal matches: one differs in letter case, the other in a trailing slash that
    // normalizing does not strip. Both items must therefore still report.
    Remove(PathOf("A"));
    Remove(PathOf("b/"));
    WriteBytes(PathOf("a"), "");
    WriteBytes(PathOf("b"), "");
    Tick();
    EXPECT_EQ(Reported(), (Paths{PathOf("b"), PathOf("a")}));
}

TEST_F(FileMonitorTest, WithoutAPathOrWithAnEmptyOneNothingIsWatched) {
    // A request without a path still creates the collection and its timer, but adds no item.
    Post(bridge::NM_FILEWATCH_ADD, "{}");
    EXPECT_EQ(platform.App().TimerCount(), 1u) << "the collection exists";
    EXPECT_EQ(connector->FindPart<services::TFileMonitors>()->Count(), 0u);

    // An empty path does become an item, yet it gets neither a check nor a platform watcher.
    Add("");
    EXPECT_EQ(connector->FindPart<services::TFileMonitors>()->Count(), 1u);
    Tick();
    EXPECT_EQ(Reported(), Paths{}) << "an empty path is never checked";
    EXPECT_TRUE(watches.empty());
}

TEST_F(FileMonitorTest, WatcherNoticeRunsTheSameCheckAtOnce) {
    const std::string sent = BackslashForm(PathOf("f"));
    Add(sent);
    Add(PathOf("g"));
    ASSERT_EQ(watches.size(), 2u);
    EXPECT_EQ(watches[0]->Path, PathOf("f")) << "the normalized path is watched";

    // A notice is just a reason to look: the file is still missing, so the stamp is the one
    // already remembered.
    watches[0]->Notify();
    EXPECT_EQ(Reported(), Paths{}) << "a notice without a new stamp reports nothing";

    WriteBytes(PathOf("f"), "one");
    watches[1]->Notify();  // any notice checks every item, as a tick does
    EXPECT_EQ(Reported(), Paths{sent});
    Tick();
    EXPECT_EQ(Reported(), Paths{sent}) << "the tick finds the stamp already taken";

    // The item was added with backslashes and is removed by its normal form. Its watcher goes at
    // once, while the other lives until the connector is destroyed.
    Remove(PathOf("f"));
    EXPECT_FALSE(watches[0]->Alive);
    EXPECT_TRUE(watches[1]->Alive);
    connector.reset();
    EXPECT_FALSE(watches[1]->Alive);
}

// Stamps are local clock times; UTC makes them predictable here.
class FileTimeStampTest : public test::FilesFixture {
protected:
    void SetUp() override {
        FilesFixture::SetUp();
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* tz = std::getenv("TZ")) savedTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        // An unset variable is restored as unset, not as empty, since an empty TZ has a meaning of
        // its own.
        if (savedTz)
            ::setenv("TZ", savedTz->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        FilesFixture::TearDown();
    }
    std::optional<std::string> savedTz;
};

TEST_F(FileTimeStampTest, WholeSecondsOfTheFileOrOneSecondBeforeTheEpoch) {
    const json::TDateTime missing = json::EncodeDateTime({1969, 12, 31, 23, 59, 59, 0});
    EXPECT_EQ(services::MissingFileStamp(), missing);

    WriteBytes(PathOf("f"), "x");
    // The fraction is cut off, not rounded: T plus 999'999'999 nanoseconds still gives 07:08:09
    // and not 07:08:10.
    SetModified(PathOf("f"), T, 999'999'999);
    EXPECT_EQ(services::FileTimeStamp(PathOf("f")), json::EncodeDateTime({2023, 5, 6, 7, 8, 9, 0}));

    EXPECT_EQ(services::FileTimeStamp(PathOf("none")), missing);
    EXPECT_EQ(services::FileTimeStamp(dir.string()), missing);
    std::filesystem::create_symlink(PathOf("f"), PathOf("link"));
    EXPECT_EQ(services::FileTimeStamp(PathOf("link")), services::FileTimeStamp(PathOf("f"))) << "links are followed";
}

}  // namespace
