#pragma once

#include "bridge/Base64.h"
#include "bridge/Connector.h"
#include "fakes/FakePlatform.h"
#include "fakes/SentMessages.h"
#include "json/Writer.h"
#include "services/files/FileHandlers.h"
#include "webview/WebBrowser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// A page with the file handlers registered, and a fresh folder of its own.
class FilesFixture : public testing::Test {
protected:
    FilesFixture() { services::RegisterFileHandlers(); }

    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ranges::replace(name, '/', '-');  // parameterized names hold a slash
        dir = std::filesystem::temp_directory_path() / ("corvane-files-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        connector->SetBrowser(browser.get());
    }

    void TearDown() override { std::filesystem::remove_all(dir); }

    fakes::FakeWebBrowser& Page() { return *platform.LastWebBrowser(); }

    // Posts {"MessageID": id, "MessageData": data}; `data` is JSON text.
    void Post(int messageId, const std::string& data) {
        fakes::PostMessage(Page(), messageId, data);
    }

    // Every message the page has been handed so far, as compact JSON.
    std::vector<std::string> Sent() {
        return fakes::SentMessageTexts(Page());
    }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }

    // A path as JSON string text (the folder names need no escaping).
    std::string Quoted(const std::string& name) const { return "\"" + PathOf(name) + "\""; }

    // `path` with backslashes for slashes, as JSON string text (each one escaped).
    static std::string BackslashForm(const std::string& path) {
        std::string text;
        for (char c : path) text += c == '/' ? std::string("\\\\") : std::string(1, c);
        return text;
    }

    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Sets the modification time exactly, instead of waiting for the clock.
    static void SetModified(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }

    fakes::FakePlatform platform;
    std::unique_ptr<webview::TZylWynWebBrowser> browser = std::make_unique<webview::TZylWynWebBrowser>();
    std::unique_ptr<bridge::TCorvaneConnector> connector = std::make_unique<bridge::TCorvaneConnector>();
    std::filesystem::path dir;
};

}  // namespace corvane::test
