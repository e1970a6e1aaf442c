/*
 * Checks that the fake service counts the views it made and drops one when it is destroyed.
 */
#include "WebBrowserFixture.h"

#include "webview/WebBrowserServices.h"

namespace corvane::webview::test {
namespace {

using FactoryServiceTest = WebBrowserFixture;

TEST_F(FactoryServiceTest, ListsTheViewsItCreatedUntilTheyAreDestroyed) {
    fakes::FakeWebBrowserService service;
    auto a = service.CreateWebBrowser(Browser);
    auto b = service.CreateWebBrowser(Browser);
    EXPECT_NE(a, b);
    EXPECT_EQ(service.Count(), 2u);

    service.DestroyWebBrowser(a);
    EXPECT_EQ(service.Count(), 1u);
    // A second destroy of the same view changes nothing, so b stays listed.
    service.DestroyWebBrowser(a);
    EXPECT_EQ(service.Count(), 1u);
    EXPECT_EQ(service.Last(), b);
}

}  // namespace
}  // namespace corvane::webview::test
