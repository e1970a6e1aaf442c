// The host started bare, without an application packed into it.

#include "e2e/harness/E2eTest.h"

#include <gmock/gmock.h>

#include <chrono>
#include <string>

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

using TStartupTest = TE2eTest;

TEST_F(TStartupTest, HostWithoutPayloadReportsTheMissingManifestAndFails) {
    const std::string expected = "Resource Zyl.Web.Corvane.Resource.json not found.";
    TAppProcess host({HostExecutable().string()}, WorkDir(), "host");
    PollUntil([&] { return !host.Running() || host.Stderr().find(expected) != std::string::npos; }, 30s);
    if (host.Running()) {
        // The error is shown in a dialog as well; answer it as a user would.
        EXPECT_EQ(RunTool({"xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", std::to_string(host.Pid()),
                           "--name", "^Corvane$", "windowfocus", "--sync", "key", "Return"},
                          WorkDir()),
                  0)
            << "no error dialog to answer";
    }
    host.WaitForExit(30s);
    EXPECT_THAT(host.Stderr(), HasSubstr(expected));
    EXPECT_FALSE(host.TimedOut()) << "the error dialog did not end the host";
    ASSERT_TRUE(host.ExitStatus().has_value()) << "the host did not exit by itself";
    EXPECT_NE(*host.ExitStatus(), 0);
}

}  // namespace
}  // namespace corvane::e2e
