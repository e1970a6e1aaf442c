/*
 * Checks how the globally installed set of platform services is reached, swapped and released.
 * Fakes that write their name to a shared vector when destroyed make the release order visible.
 * The installed set outlives the calls that change it, so the second test ends by uninstalling
 * what it put in.
 */
#include "fakes/FakeApplication.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeWebBrowser.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace corvane;

namespace {

TEST(PlatformTest, WithNothingInstalledEachServiceSaysWhichIsMissing) {
    struct TCase {
        std::function<void()> Use;
        std::string Error;
    };
    // Each accessor throws a `logic_error` with its own text. The file watcher below is the
    // exception: it yields null, so callers must check for that.
    const TCase cases[] = {
        {[] { platform::Application(); }, "The platform has no application installed."},
        {[] { platform::Dialogs(); }, "The platform has no dialogs installed."},
        {[] { platform::Desktop(); }, "The platform has no desktop installed."},
        {[] { platform::WebBrowsers(); }, "The platform has no web view service installed."},
    };
    for (const TCase& c : cases) {
        try {
            c.Use();
            ADD_FAILURE() << "no error for: " << c.Error;
        } catch (const std::logic_error& error) {
            EXPECT_EQ(error.what(), c.Error);
        }
    }
    EXPECT_EQ(platform::CreateFileWatcher("/tmp", [] {}), nullptr) << "no watcher means no early notices";
}

// A fake that notes its release.
template <typename Fake>
class TNoted : public Fake {
public:
    // Only a reference to the vector is kept, so the vector must outlive the fake.
    TNoted(std::vector<std::string>& released, std::string name) : FReleased(released), FName(std::move(name)) {}
    ~TNoted() override { FReleased.push_back(FName); }

private:
    std::vector<std::string>& FReleased;
    std::string FName;
};

platform::TPlatformServices NotedBundle(std::vector<std::string>& released, const std::string& name) {
    return {
        .Application = std::make_unique<TNoted<fakes::FakeApplication>>(released, name + " application"),
        .Dialogs = std::make_unique<TNoted<fakes::FakeDialogs>>(released, name + " dialogs"),
        .Desktop = std::make_unique<TNoted<fakes::FakeDesktop>>(released, name + " desktop"),
        .WebBrowsers = std::make_shared<TNoted<fakes::FakeWebBrowserService>>(released, name + " web views"),
    };
}

TEST(PlatformTest, OneServiceIsReplacedAndAnEarlierBundleIsReleasedApplicationLast) {
    std::vector<std::string> released;
    platform::InstallPlatform(NotedBundle(released, "first"));
    platform::IApplication* first = &platform::Application();

    // The displaced dialogs are destroyed during this call, while the application keeps its
    // address.
    platform::ReplaceService(&platform::TPlatformServices::Dialogs,
                             std::make_unique<TNoted<fakes::FakeDialogs>>(released, "other dialogs"));
    EXPECT_EQ(released, std::vector<std::string>{"first dialogs"});
    EXPECT_EQ(&platform::Application(), first) << "the rest stays";

    // Ownership moves out to `taken`, so the same objects can be installed again without being
    // rebuilt.
    platform::TPlatformServices taken = platform::UninstallPlatform();
    EXPECT_EQ(taken.Application.get(), first);
    EXPECT_THROW(platform::Application(), std::logic_error);
    platform::InstallPlatform(std::move(taken));

    released.clear();
    platform::InstallPlatform(NotedBundle(released, "second"));
    EXPECT_NE(&platform::Application(), first);
    // Release runs opposite to the order in which `NotedBundle` fills the members. The replacement
    // dialogs take the place of the first ones.
    EXPECT_EQ(released, (std::vector<std::string>{"first web views", "first desktop", "other dialogs",
                                                   "first application"}));
    // Destroys the second bundle while `released` still exists to be written to.
    platform::UninstallPlatform();
}

}  // namespace
