#include "WebBrowserFixture.h"

#include "webview/WebBrowserServices.h"

#include <memory>

namespace corvane::webview::test {
namespace {

class OtherService : public IZylWynPlatformService {};

TEST(PlatformServicesTest, KeepsOneServicePerIdentity) {
    auto& services = TZylWynWebBrowserPlatformServices::Current();
    const std::size_t before = services.Count();
    auto first = std::make_shared<OtherService>();
    auto second = std::make_shared<OtherService>();

    services.AddPlatformService("test.Other", first);
    EXPECT_TRUE(services.SupportsPlatformService("test.Other"));
    EXPECT_EQ(services.GetPlatformService("test.Other"), first);
    EXPECT_EQ(services.Count(), before + 1);

    services.AddPlatformService("test.Other", second);
    EXPECT_EQ(services.GetPlatformService("test.Other"), second);
    EXPECT_EQ(services.Count(), before + 1);

    services.RemovePlatformService("test.Other");
    EXPECT_FALSE(services.SupportsPlatformService("test.Other"));
    EXPECT_EQ(services.GetPlatformService("test.Other"), nullptr);
    EXPECT_EQ(services.Count(), before);
}

TEST(PlatformServicesTest, AnUnknownIdentityHasNoService) {
    EXPECT_EQ(TZylWynWebBrowserPlatformServices::Current().GetPlatformService("test.Unknown"), nullptr);
}

using FactoryServiceTest = WebBrowserFixture;

TEST_F(FactoryServiceTest, ListsTheViewsItCreatedUntilTheyAreDestroyed) {
    fakes::FakeWebBrowserService service;
    auto a = service.CreateWebBrowser(Browser);
    auto b = service.CreateWebBrowser(Browser);
    EXPECT_NE(a, b);
    EXPECT_EQ(service.Count(), 2u);

    service.DestroyWebBrowser(a);
    EXPECT_EQ(service.Count(), 1u);
    service.DestroyWebBrowser(a);
    EXPECT_EQ(service.Count(), 1u);
    EXPECT_EQ(service.Last(), b);
}

}  // namespace
}  // namespace corvane::webview::test
