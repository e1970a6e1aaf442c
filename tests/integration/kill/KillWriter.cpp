// Writes an INI file and a registry key file through the page's messages,
// round after round, until killed. Each round's value is made of the round's
// number and a long run of one letter, so a file of two rounds shows. After
// both files of a round are written it prints the round's number.
//
// Usage: corvane-kill-writer FOLDER FIRST-ROUND   (key files go to FOLDER)
#include "kill/RoundValue.h"

#include "bridge/Connector.h"
#include "fakes/FakePlatform.h"
#include "fakes/SentMessages.h"
#include "json/Value.h"
#include "json/Writer.h"
#include "platform/Window.h"
#include "services/Services.h"
#include "services/ini/LocaleForms.h"
#include "webview/WebBrowser.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace corvane;

namespace {

std::string Quote(const std::string& text) { return json::WriteAscii(json::Value::String(text)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvane-kill-writer FOLDER FIRST-ROUND\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    const std::string iniFile = (std::filesystem::current_path() / test::kIniFileName).string();
    services::TakeLocaleSnapshot("C");
    services::RegisterAllServices();

    fakes::FakePlatform platform;
    const auto window = platform::Application().CreateWindow();
    webview::TZylWynWebBrowser browser;
    const auto page = platform.LastWebBrowser();
    bridge::TCorvaneConnector connector;
    connector.SetBrowser(&browser);
    connector.SetOwnerWindow(window.get());

    for (unsigned long round = std::stoul(argv[2]);; ++round) {
        const std::string value = Quote(test::RoundValue(round));
        fakes::PostMessage(*page, 65,
                           R"({"FileName":)" + Quote(iniFile) +
                               R"(,"Section":"S","NameOrIdent":"Round","Type":7,"Value":)" + value + "}");
        fakes::PostMessage(*page, 75, R"({"GUID":"h","Key":"Software\\)" + std::string(test::kRegistryKeyName) +
                                          R"(","CanCreate":true})");
        fakes::PostMessage(*page, 71, R"({"GUID":"h","NameOrIdent":"Round","Type":7,"Value":)" + value + "}");
        fakes::PostMessage(*page, 76, R"({"GUID":"h"})");
        fakes::PostMessage(*page, 77, R"({"GUID":"h"})");  // so that the next round can open it again
        page->Scripts.clear();  // the answers to 75 and 76, unread
        const std::string line = std::to_string(round) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    }
}
