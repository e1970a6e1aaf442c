// Safe graphics, asked for on the command line or in the manifest: the page
// still shows on screen and answers, its web process runs without DMA-BUF buffers and
// the pages of every window are drawn without accelerated compositing.
// Without a GPU, pages are painted with the CPU unless the user chose otherwise.

#include "e2e/harness/E2eTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

constexpr const char* DmabufVariable = "WEBKIT_DISABLE_DMABUF_RENDERER=1";
constexpr const char* CpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
// The page's background, as ImageMagick names it.
constexpr const char* PageColour = "srgb(204,0,51)";

// WebKit answers the 3D-transform media query only while it composites with
// the GPU path, so the page itself tells whether compositing is on. The main
// window then opens a second one, whose view joins the same web process and
// must draw in the same mode.
const char* const GraphicsPage = R"js(
document.documentElement.style.background = "#cc0033";
const within = { timeoutMs: 20000 };
const isSecondWindow = Corvane.windows.currentFormClass() !== "";
(async () => {
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const compositing = matchMedia("(-webkit-transform-3d)").matches;
  const identity = (await Corvane.windows.ready(within)).FormClass;
  await report("compositing", compositing);
  await report("identity", identity);
  if (!isSecondWindow) await Corvane.windows.open("TForm2", "Unit1", null, within);
  await reportDone();
})();
)js";

std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The colour at the middle of the application's main window, as ImageMagick
// names it; empty while the window cannot be found.
std::string MiddleColour(const TAppProcess& app, const fs::path& workDir) {
    const std::string script =
        "window=$(xdotool search --onlyvisible --pid " + std::to_string(app.Pid()) +
        " --name 'Corvane end-to-end test' | head -n 1) && [ -n \"$window\" ] && "
        "import -window \"$window\" -gravity center -crop 1x1+0+0 -format '%[pixel:p{0,0}]' info:";
    return ToolOutput({"sh", "-c", script}, workDir).value_or("");
}

// The environments of the web processes in the application's process group.
std::vector<std::string> WebProcessEnvironments(pid_t group) {
    std::vector<std::string> environments;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (!ReadWhole(entry.path() / "comm").starts_with("WebKitWebProces")) continue;
        // The process group is the fifth field of stat, after the name in parentheses.
        const std::string stat = ReadWhole(entry.path() / "stat");
        const std::size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) continue;
        char state = 0;
        int parent = 0, processGroup = 0;
        if (std::sscanf(stat.c_str() + nameEnd + 1, " %c %d %d", &state, &parent, &processGroup) != 3) continue;
        if (processGroup != group) continue;
        environments.push_back(ReadWhole(entry.path() / "environ"));
    }
    return environments;
}

bool HasVariable(const std::string& environment, std::string_view variable) {
    std::size_t start = 0;
    while (start < environment.size()) {
        const std::size_t end = environment.find('\0', start);
        if (environment.compare(start, (end == std::string::npos ? environment.size() : end) - start, variable) == 0)
            return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// GL is rendered in software where the kernel offers no render node.
bool HasGpu() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

struct TGraphicsCase {
    const char* Name;
    bool Switch;       // "--safe-graphics" on the command line
    bool ManifestKey;  // "SafeGraphics": true in the manifest
    bool Safe;
    const char* Painting = nullptr;  // the user's own CPU painting setting
};

// One test per case. The harness fixture has a SetParam of its own, which
// rules out gtest's value-parameterized fixtures, so the tests are registered
// from the table (see Cases).
class TSafeGraphicsTest : public TE2eTest {
public:
    explicit TSafeGraphicsTest(const TGraphicsCase& graphics) : FGraphics(graphics) {}
    void TestBody() override;

private:
    const TGraphicsCase FGraphics;
};

// The page renders and answers, in the mode the case asks for.
void TSafeGraphicsTest::TestBody() {
    const TGraphicsCase& graphics = FGraphics;
    WriteScriptApp(GraphicsPage);
    WriteAppFile("Zyl.Web.Corvane.Resource.json", std::string(R"({"MainForm": "main.json", "ProjectHTML": "index.html",
 "IsTypescriptOrJavascript": true, "SafeGraphics": )") + (graphics.ManifestKey ? "true" : "false") + "}\n");

    WriteAppFile("Unit1.TForm2.json", R"({"Caption": "Second window", "Width": 300, "Height": 200})");

    std::vector<std::string> argv = {PackApp().string()};
    if (graphics.Switch) argv.push_back("--safe-graphics");
    // The variable must come from the host, not from the test's own environment.
    const std::optional<std::string> painting =
        graphics.Painting ? std::optional<std::string>(graphics.Painting) : std::nullopt;
    TAppProcess app(argv, WorkDir(), "app", {{"WEBKIT_DISABLE_DMABUF_RENDERER", std::nullopt}, {CpuPainting, painting}});
    const auto done = [](const TPageReport& r) { return r.Done; };
    const TPageReport report = WaitForReport(app, done);
    const TPageReport second = WaitForReport(app, done, "TForm2");
    const std::vector<std::string> environments = WebProcessEnvironments(app.Pid());
    // The page's colour reaches the screen, whatever draws it.
    std::string colour;
    PollUntil([&] { return (colour = MiddleColour(app, WorkDir())) == PageColour; }, 30s);
    app.Stop();

    ASSERT_TRUE(report.Done) << "page did not finish; stderr:\n" << app.Stderr();
    EXPECT_EQ(report.Result("identity"), json::Value::String("TestForm"));
    EXPECT_EQ(report.Result("compositing"), json::Value::Boolean(!graphics.Safe));
    ASSERT_TRUE(second.Done) << "the second window's page did not finish; stderr:\n" << app.Stderr();
    EXPECT_EQ(second.Result("identity"), json::Value::String("TForm2"));
    EXPECT_EQ(second.Result("compositing"), json::Value::Boolean(!graphics.Safe));
    EXPECT_EQ(colour, PageColour);
    ASSERT_FALSE(environments.empty()) << "no web process found";
    const std::string paintingVariable =
        std::string(CpuPainting) + "=" + (graphics.Painting ? graphics.Painting : "1");
    const bool paintsWithCpu = graphics.Painting || !HasGpu();
    for (const std::string& environment : environments) {
        EXPECT_EQ(HasVariable(environment, DmabufVariable), graphics.Safe);
        EXPECT_EQ(HasVariable(environment, paintingVariable), paintsWithCpu);
    }
}

const TGraphicsCase Cases[] = {
    {"Default", false, false, false},
    {"CommandLineSwitch", true, false, true},
    {"ManifestKey", false, true, true},
    {"UsersPaintingChoiceStands", false, false, false, "0"},
};

const bool Registered = [] {
    for (const TGraphicsCase& graphics : Cases) {
        // gtest owns and deletes the fixture it is handed.
        testing::RegisterTest("TSafeGraphicsTest", graphics.Name, nullptr, nullptr, __FILE__, __LINE__,
                              [&graphics]() -> testing::Test* { return new TSafeGraphicsTest(graphics); });
    }
    return true;
}();

}  // namespace
}  // namespace corvane::e2e
