#pragma once

#include "platform/Window.h"
#include "webview/WebBrowser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// A shown window with a web view component on a loaded page of the own origin,
// over the real WebKitGTK view. Navigations to URLs containing "blocked" are
// cancelled.
class WebViewFixture : public ::testing::Test {
protected:
    void SetUp() override;

    void LoadPage(const std::string& html);
    // As if the application's server had sent `html`; no server answers there.
    void LoadOwnPage(const std::string& html);
    // Runs the scripts through the component's queue; their results in order.
    std::vector<std::string> EvaluateAll(const std::vector<std::string>& scripts);
    std::string Evaluate(const std::string& script);
    bool Requested(const std::string& url) const;

    std::unique_ptr<platform::IWindow> FWindow;
    std::unique_ptr<webview::TZylWynWebBrowser> FBrowser;  // goes before its window
    std::vector<std::string> FRequested;
    std::vector<webview::TZylWynCustomWebBrowserNavigateCompleteParams> FCompleted;

private:
    void AwaitLoad(const std::function<void()>& load);
};

}  // namespace corvane::test
