#pragma once

#include "bridge/Base64.h"
#include "bridge/Connector.h"
#include "fakes/FakePlatform.h"
#include "fakes/SentMessages.h"
#include "json/Writer.h"
#include "webview/WebBrowser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// The compact JSON text of message `id` with `data` (JSON text).
inline std::string Message(int id, const std::string& data) { return fakes::MessageText(id, data); }

// A page attached to a connector on the fake platform, with a fresh folder of
// its own; derived fixtures register the handlers they exercise.
class PageFixture : public testing::Test {
protected:
    PageFixture() {
        connector->SetBrowser(browser.get());
        connector->SetIsTypescript(true);
    }

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("corvane-page-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    void TearDown() override { std::filesystem::remove_all(dir); }

    fakes::FakeWebBrowser& Page() { return *page; }

    // The page posts {"MessageID": id, "MessageData": data}; `data` is JSON text.
    void Post(int messageId, const std::string& data) { PostTo(Page(), messageId, data); }

    static void PostTo(fakes::FakeWebBrowser& view, int messageId, const std::string& data) {
        fakes::PostMessage(view, messageId, data);
    }

    // Every message the page has been handed so far, as compact JSON.
    std::vector<std::string> Sent() { return SentTo(Page()); }

    static std::vector<std::string> SentTo(fakes::FakeWebBrowser& view) { return fakes::SentMessageTexts(view); }

    fakes::FakePlatform platform;
    std::unique_ptr<webview::TZylWynWebBrowser> browser = std::make_unique<webview::TZylWynWebBrowser>();
    std::shared_ptr<fakes::FakeWebBrowser> page = platform.LastWebBrowser();
    std::unique_ptr<bridge::TCorvaneConnector> connector = std::make_unique<bridge::TCorvaneConnector>();
    std::filesystem::path dir;
};

// A string as JSON text, for paths and commands built at run time.
inline std::string Quote(const std::string& text) { return json::WriteAscii(json::Value::String(text)); }

// Sets environment variables (nullopt: unset) and restores them on destruction.
class TEnvironment {
public:
    TEnvironment() = default;
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;
    ~TEnvironment() {
        for (const auto& [name, value] : FSaved) Apply(name, value);
    }

    void Set(const std::string& name, std::optional<std::string> value) {
        if (!FSaved.contains(name)) {
            const char* old = std::getenv(name.c_str());
            FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    std::map<std::string, std::optional<std::string>> FSaved;
};

}  // namespace corvane::test
