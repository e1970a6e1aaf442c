#pragma once

#include "bridge/Base64.h"
#include "bridge/Connector.h"
#include "fakes/FakePlatform.h"
#include "fakes/SentMessages.h"
#include "json/Writer.h"
#include "services/files/LocaleForms.h"
#include "webview/WebBrowser.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Replaces every `from` in `text`.
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Files larger than `limit` bytes cannot be written while it lives, as on a
// full disk; works for every user, root included.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, FOld.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// A fresh folder per test, and the C locale's forms unless a test picks another.
class TempDirFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(services::TakeLocaleSnapshot("C"));
        // Parameterized test names hold a "/".
        const std::string name = ReplaceAll(testing::UnitTest::GetInstance()->current_test_info()->name(), "/", "_");
        dir = std::filesystem::temp_directory_path() / ("corvane-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    void TearDown() override {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir);
        services::TakeLocaleSnapshot();
    }

    std::size_t EntriesInDir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }

    std::filesystem::path dir;
};

// A page with a connector; messages are posted as the page posts them.
class PageFixture : public TempDirFixture {
protected:
    PageFixture() { connector->SetBrowser(browser.get()); }

    fakes::FakeWebBrowser& Page() { return *platform.LastWebBrowser(); }

    // Posts {"MessageID": id, "MessageData": data}; `data` is JSON text.
    void Post(int messageId, const std::string& data) {
        fakes::PostMessage(Page(), messageId, data);
    }

    // Every message handed to the page since the last call, as compact JSON.
    std::vector<std::string> TakeSent() {
        std::vector<std::string> texts = fakes::SentMessageTexts(Page());
        Page().Scripts.clear();
        return texts;
    }

    fakes::FakePlatform platform;
    std::unique_ptr<webview::TZylWynWebBrowser> browser = std::make_unique<webview::TZylWynWebBrowser>();
    std::unique_ptr<bridge::TCorvaneConnector> connector = std::make_unique<bridge::TCorvaneConnector>();
};

}  // namespace corvane::test
