// Each line of the input is the JSON text of one page message; the page posts
// them in order as transport text to a connector serving every message family
// on the fake platform, and every answer is read back.
//
// Handlers reach the real file system: run this only in the sandbox of
// bench/fuzz/run (a read-only root, a private /tmp, no network). Messages that
// start programs or load libraries are not posted at all.
#include "bridge/Connector.h"
#include "bridge/Protocol.h"
#include "fakes/FakePlatform.h"
#include "fuzz/FuzzSupport.h"
#include "json/Base64.h"
#include "json/Parser.h"
#include "json/PayloadGetters.h"
#include "platform/Window.h"
#include "services/Services.h"
#include "webview/WebBrowser.h"

#include <algorithm>
#include <array>

using namespace corvane;

namespace {

constexpr std::array kNotPosted = {bridge::NM_SHELL_EXECUTE, bridge::NM_DLL_LOAD, bridge::NM_DLL_FREE,
                                   bridge::NM_DLL_EXEC_PROC, bridge::NM_DLL_EXEC_FUNC, bridge::NM_DELETEFILE};
constexpr std::size_t kMaxMessages = 16;

bool MayPost(std::string_view text) {
    const std::optional<json::Value> message = json::Parse(text);
    std::int32_t id = 0;
    if (!message || !json::GetInteger(&*message, "MessageID", id)) return true;
    return std::ranges::find(kNotPosted, id) == kNotPosted.end();
}

void Settle(fakes::FakePlatform& platform, fakes::FakeWebBrowser& page) {
    for (int turn = 0; turn < 4; ++turn) {
        platform.App().ProcessMessages();
        while (page.PendingCount() > 0) page.CompleteNext("");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    services::RegisterAllServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fakes::FakePlatform platform;
    auto window = platform::Application().CreateWindow();
    auto browser = std::make_unique<webview::TZylWynWebBrowser>();
    const std::shared_ptr<fakes::FakeWebBrowser> page = platform.LastWebBrowser();
    auto connector = std::make_unique<bridge::TCorvaneConnector>();
    connector->SetBrowser(browser.get());
    connector->SetOwnerWindow(window.get());

    std::string_view input = fuzz::Bytes(data, size);
    for (std::size_t count = 0; !input.empty() && count < kMaxMessages; ++count) {
        const auto [line, rest] = fuzz::SplitFirstLine(input);
        input = rest;
        if (!MayPost(line)) continue;
        page->Post(bridge::BridgeName, json::EncodeBase64Line(line));
        Settle(platform, *page);
    }
    connector.reset();
    Settle(platform, *page);
    return 0;
}
