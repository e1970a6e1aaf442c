// Every example of the documentation, packed and run as a reader would run
// it, answers what its page says; and each page shows its example as it is.

#include "e2e/harness/E2eTest.h"
#include "json/Parser.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path ExamplesDir = CORVANE_DOCS_EXAMPLES_DIR;
const fs::path DocsDir = CORVANE_DOCS_DIR;

// What the example is given on its command line.
enum class TArgument { None, PluginPath, UpdateAddress };

struct TExampleCase {
    const char* Family;  // examples/docs/<Family>/ and docs/<Family>.md
    TArgument Argument;
    bool AnswerMessageBox;  // press Return in the message box it opens
    const char* Result;     // what example() resolves with, as JSON
};

std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Serves examples/docs/update/update.ini on the loopback address.
class TControlFileServer {
public:
    TControlFileServer() {
        FServer.Get("/update.ini", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(ReadWhole(ExamplesDir / "update" / "update.ini"), "text/plain");
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        while (!FServer.is_running()) std::this_thread::sleep_for(5ms);
    }
    ~TControlFileServer() {
        FServer.stop();
        FThread.join();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/update.ini"; }

private:
    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
};

// One test per example. The harness fixture has a SetParam of its own, which
// rules out gtest's value-parameterized fixtures, so the tests are registered
// from the table (see Cases).
class TDocExamplesTest : public TE2eTest {
public:
    explicit TDocExamplesTest(const TExampleCase& example) : FExample(example) {}
    void TestBody() override;

private:
    // The shared files, then the family's own, as examples/docs/run stages them;
    // the start page also loads what the harness reports with.
    void StageExample(const std::string& family) const {
        for (const fs::path& folder : {ExamplesDir / "shared", ExamplesDir / family}) {
            for (const auto& entry : fs::directory_iterator(folder))
                WriteAppFile(entry.path().filename().string(), ReadWhole(entry.path()));
        }
        const fs::path ownPage = ExamplesDir / family / "index.html";
        std::string page = ReadWhole(fs::exists(ownPage) ? ownPage : ExamplesDir / "shared" / "index.html");
        const std::string library = "<script src=\"corvane.js\"></script>\n";
        const std::size_t at = page.find(library);
        ASSERT_NE(at, std::string::npos);
        page.insert(at + library.size(), "<script src=\"config.js\"></script>\n<script src=\"report.js\"></script>\n");
        WriteAppFile("index.html", page);
    }

    std::vector<std::string> Argv(const fs::path& executable, TArgument argument, const TControlFileServer& server) const {
        // Named as examples/docs/run names it: the update example's control file expects that name.
        const fs::path named = WorkDir() / (std::string(FExample.Family) + "-example");
        fs::copy_file(executable, named);
        fs::permissions(named, fs::perms::owner_exec, fs::perm_options::add);
        switch (argument) {
        case TArgument::PluginPath: return {named.string(), CORVANE_EXAMPLE_PLUGIN};
        case TArgument::UpdateAddress: return {named.string(), server.Address()};
        case TArgument::None: break;
        }
        return {named.string()};
    }

    // Folders of the user's own kept inside the test's folder.
    TEnvironmentChanges Environment() const {
        const fs::path home = WorkDir() / "home";
        const fs::path temp = WorkDir() / "tmp";
        fs::create_directories(home / "Documents");
        fs::create_directories(temp);
        return {{"HOME", home.string()},
                {"XDG_CONFIG_HOME", (home / ".config").string()},
                {"XDG_DATA_HOME", (home / ".local/share").string()},
                {"TMP", temp.string()},
                {"TMPDIR", temp.string()},
                {"TEMP", std::nullopt},
                {"CUPS_SERVER", (WorkDir() / "no-cups.sock").string()}};
    }

    const TExampleCase FExample;
};

// The example runs and answers what the table says, and its page shows it whole.
void TDocExamplesTest::TestBody() {
    const TExampleCase& example = FExample;
    const std::string script = ReadWhole(ExamplesDir / example.Family / "example.js");
    EXPECT_NE(ReadWhole(DocsDir / (std::string(example.Family) + ".md")).find("```js\n" + script + "```"),
              std::string::npos)
        << "docs/" << example.Family << ".md does not show examples/docs/" << example.Family << "/example.js as it is";

    StageExample(example.Family);
    const TControlFileServer server;
    TAppProcess app(Argv(PackApp(), example.Argument, server), WorkDir(), "app", Environment());
    if (example.AnswerMessageBox) {
        // The message box is the host's only window without a title; no window
        // manager focuses it, so the test does.
        EXPECT_TRUE(ToolOutput({"xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid",
                                std::to_string(app.Pid()), "--name", "^$", "windowfocus", "--sync", "key", "Return"},
                               WorkDir(), 40s))
            << "no message box to answer";
    }
    const TPageReport report = WaitForReport(app, [](const TPageReport& r) { return r.Done; });
    app.Stop();

    ASSERT_TRUE(report.Done) << "the example did not finish; stderr:\n" << app.Stderr();
    const std::optional<json::Value> expected =
        json::Parse(std::string(R"({"ok": true, "result": )") + example.Result + "}");
    ASSERT_TRUE(expected);
    EXPECT_EQ(report.Result("outcome"), *expected) << "stderr:\n" << app.Stderr();
}

const TExampleCase Cases[] = {
    TExampleCase{"windows", TArgument::None, false, R"({"main": "TExampleForm", "opened": "TNotes"})"},
    TExampleCase{"dialogs", TArgument::None, true, R"({"pressed": "Save"})"},
    TExampleCase{"files", TArgument::None, false, R"({"lines": ["first line", "second line"], "listed": true})"},
    TExampleCase{"settings", TArgument::None, false,
                 R"({"width": 800, "height": 600, "theme": "dark", "hasWindow": true})"},
    TExampleCase{"menus", TArgument::None, false, R"({"menuBar": ["File", "View"]})"},
    TExampleCase{"tray-and-hot-keys", TArgument::None, false, R"({"shortcut": 24651, "sameAs": true})"},
    TExampleCase{"printing", TArgument::None, false, R"({"printer": "Save as PDF"})"},
    TExampleCase{"shell", TArgument::None, false,
                 R"({"linux": true, "output": "hello from the shell\n", "arguments": 0})"},
    TExampleCase{"plug-ins", TArgument::PluginPath, false, R"({"echoed": {"hello": "plug-in"}})"},
    TExampleCase{"databases", TArgument::None, false,
                 R"({"inserted": 1, "rows": [{"id": 1, "text": "buy milk"}]})"},
    TExampleCase{"update", TArgument::UpdateAddress, false, R"({"newer": true})"},
};

const bool Registered = [] {
    for (const TExampleCase& example : Cases) {
        std::string name = example.Family;
        std::erase(name, '-');
        // gtest owns and deletes the fixture it is handed.
        testing::RegisterTest("TDocExamplesTest", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [&example]() -> testing::Test* { return new TDocExamplesTest(example); });
    }
    return true;
}();

TEST(TDocExamples, EveryExampleFolderIsRun) {
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(ExamplesDir))
        if (entry.is_directory() && entry.path().filename() != "shared") folders.insert(entry.path().filename().string());
    std::set<std::string> run;
    for (const TExampleCase& example : Cases) run.insert(example.Family);
    EXPECT_EQ(folders, run);
}

}  // namespace
}  // namespace corvane::e2e
