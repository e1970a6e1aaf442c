#pragma once

#include "fakes/FakePlatform.h"
#include "webview/WebBrowser.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::webview::test {

// A web view component on the fake platform; View is its platform side.
class WebBrowserFixture : public ::testing::Test {
protected:
    fakes::FakePlatform Platform;
    TZylWynWebBrowser Browser;
    std::shared_ptr<fakes::FakeWebBrowser> View = Platform.LastWebBrowser();
};

}  // namespace corvane::webview::test
