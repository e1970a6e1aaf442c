#pragma once

#include "bridge/Connector.h"
#include "fakes/FakePlatform.h"
#include "fakes/SentMessages.h"
#include "json/Value.h"
#include "json/Writer.h"
#include "platform/Window.h"
#include "services/Services.h"
#include "support/Environment.h"
#include "webview/WebBrowser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// The compact JSON text of message `id` with `data` (JSON text).
inline std::string Message(int id, const std::string& data) { return fakes::MessageText(id, data); }

// A string as JSON text, for paths and commands built at run time.
inline std::string Quote(const std::string& text) { return json::WriteAscii(json::Value::String(text)); }

// Matches stderr holding the dispatcher's one report, as the host gives it,
// that the handler of `messageId` failed for a reason that contains `reason`.
inline auto FailureReport(int messageId, const std::string& reason) {
    const std::string line = "corvane: message " + std::to_string(messageId) + " failed: ";
    return testing::AllOf(testing::StartsWith(line), testing::HasSubstr(reason), testing::EndsWith("\n"),
                          testing::Not(testing::HasSubstr("\ncorvane: ")));
}

// A fresh, empty folder for each test, removed afterwards.
class TempDirFixture : public testing::Test {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ranges::replace(name, '/', '_');  // parameterized names hold a slash
        dir = std::filesystem::temp_directory_path() / ("corvane-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    void TearDown() override {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir);
    }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

// A page in a window on the fake platform, attached to a connector that serves
// every message family, as in the host.
class PageFixture : public TempDirFixture {
protected:
    PageFixture() {
        services::RegisterAllServices();
        connector->SetBrowser(browser.get());
        connector->SetOwnerWindow(window.get());
    }

    fakes::FakeWebBrowser& Page() { return *page; }

    // The page posts {"MessageID": id, "MessageData": data}; `data` is JSON text.
    void Post(int messageId, const std::string& data) { fakes::PostMessage(Page(), messageId, data); }

    // Every message the page has been handed so far, as compact JSON.
    std::vector<std::string> Sent() { return fakes::SentMessageTexts(Page()); }

    // Every message handed to the page since the last call, as compact JSON.
    std::vector<std::string> TakeSent() {
        std::vector<std::string> texts = Sent();
        Page().Scripts.clear();
        return texts;
    }

    // Lets queued work (answers sent on a later turn) run.
    void NextTurn() { platform.App().ProcessMessages(); }

    fakes::FakePlatform platform;
    std::unique_ptr<platform::IWindow> window = platform::Application().CreateWindow();
    std::unique_ptr<webview::TZylWynWebBrowser> browser = std::make_unique<webview::TZylWynWebBrowser>();
    std::shared_ptr<fakes::FakeWebBrowser> page = platform.LastWebBrowser();
    std::unique_ptr<bridge::TCorvaneConnector> connector = std::make_unique<bridge::TCorvaneConnector>();
};

}  // namespace corvane::test
