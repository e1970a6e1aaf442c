/*
 * Builds a small application in a temporary folder, packs it, runs it and reads back what its
 * pages reported. A test first sets the application's files, the parameters and the environment
 * changes, since the Run methods pack and start the application at once. While it runs, its pages
 * report through JSON files in the work folder, which WaitForReport polls until a condition holds
 * or the program ends. Collect then gathers those reports, the output and the way the program
 * ended into one TAppRun.
 */
#include "e2e/harness/E2eTest.h"

#include "json/Parser.h"
#include "json/Writer.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace corvane::e2e {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
constexpr auto PackLimit = 60s;
// The main page reports to results.json, the page of a further window of
// form class X to results.X.json (report.js).
constexpr std::string_view ResultStem = "results";
constexpr std::string_view ResultExtension = ".json";

std::string ScriptManifest(bool debugMode) {
    return std::string(R"({
  "MainForm": "main.json",
  "ProjectHTML": "index.html",
  "DebugMode": ")") + (debugMode ? "enabled" : "") + R"(",
  "AppLanguage": "EN",
  "IsTypescriptOrJavascript": true,
  "PackagerVersion": "1.0.0"
}
)";
}

// Tests depend on these values: SafeGraphicsTest finds the window by its caption and expects the
// form class, and DragTest presses the mouse at (640, 512), the middle of this window when it is
// centred on a 1280x1024 screen.
const char* const ScriptMainForm = R"({
  "Caption": "Corvane end-to-end test",
  "Width": 640,
  "Height": 480,
  "Position": "poScreenCenter",
  "FormClass": "TestForm"
}
)";

// The order of the scripts matters: config.js defines CorvaneTestConfig before report.js and
// test.js load, and test.js stands in the body so that document.body exists when it runs.
const char* const ScriptStartPage = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Corvane end-to-end test</title>
<script src="corvane.js"></script>
<script src="config.js"></script>
<script src="report.js"></script>
</head>
<body>
<script src="test.js"></script>
</body>
</html>
)";

// The host rewrites the file for every report, so a read may meet it half
// written: that text is no JSON and counts as nothing yet.
std::optional<TPageReport> ReadResultFile(const fs::path& path) {
    // A file that does not exist yet reads as empty text and so counts as nothing too.
    const std::optional<json::Value> root = json::Parse(ReadTextFile(path));
    if (!root || !root->isObject()) return std::nullopt;
    TPageReport file;
    // A member that is missing or has another type is passed over, and the report keeps its
    // default for it.
    if (const json::Value* done = root->find("done"); done && done->isBoolean()) file.Done = done->asBoolean();
    if (const json::Value* results = root->find("results"); results && results->isObject()) file.Results = *results;
    if (const json::Value* errors = root->find("errors"); errors && errors->isArray()) {
        for (const json::Value& error : errors->items()) {
            file.Errors.push_back(error.isString() ? error.text() : json::WriteAscii(error));
        }
    }
    return file;
}

void WriteFile(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    // Flushing here brings a failed open or write to light; the stream's destructor would drop the
    // error silently.
    if (!file.flush()) throw std::runtime_error("Cannot write " + path.string());
}

// Returns a copy because WaitForResult calls this on a temporary report. A missing name gives a
// default value, which callers recognise with isNull.
json::Value FindResult(const std::optional<json::Value>& results, std::string_view name) {
    const json::Value* value = results ? results->find(name) : nullptr;
    return value ? *value : json::Value();
}

void DescribePage(std::string& text, const std::optional<json::Value>& results, const std::vector<std::string>& errors) {
    text += "\nresults: " + (results ? json::WriteAscii(*results) : std::string("none"));
    for (const auto& error : errors) text += "\npage error: " + error;
}

}  // namespace

json::Value TPageReport::Result(std::string_view name) const {
    return FindResult(Results, name);
}

json::Value TAppRun::Result(std::string_view name) const {
    return FindResult(Results, name);
}

json::Value TAppRun::WindowResult(std::string_view formClass, std::string_view name) const {
    // A window that never reported gives the same answer as a result that is missing from its
    // report.
    const auto window = Windows.find(formClass);
    return window != Windows.end() ? window->second.Result(name) : json::Value();
}

std::string TAppRun::Describe() const {
    std::string text = "application ";
    // Asked first, because a program stopped at its limit has an exit status or a signal as well,
    // and that alone would not show why it ended.
    if (TimedOut) {
        text += "stopped at its time limit";
    } else if (ExitStatus) {
        text += "exited with status " + std::to_string(*ExitStatus);
    } else if (TermSignal) {
        text += "ended by signal " + std::to_string(*TermSignal);
    }
    text += Finished ? "; page finished" : "; page did not finish";
    DescribePage(text, Results, PageErrors);
    for (const auto& [formClass, page] : Windows) {
        text += "\nwindow " + formClass + (page.Done ? ": page finished" : ": page did not finish");
        DescribePage(text, page.Results, page.Errors);
    }
    text += "\nstdout:\n" + Stdout + "\nstderr:\n" + Stderr;
    return text;
}

void TE2eTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "corvane-e2e-XXXXXX").string();
    // mkdtemp replaces the X's within the string, so `pattern` holds the real folder name
    // afterwards. The paths set below build on it, so FWorkDir has to be assigned before
    // ResultPath is called.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot create a folder for the test application.");
    FWorkDir = pattern;
    FAppDir = FWorkDir / "app";
    FResultPath = ResultPath({});
    fs::create_directory(FAppDir);
}

void TE2eTest::TearDown() {
    if (HasFailure()) {
        std::cout << "Test application kept in " << FWorkDir << '\n';
    } else {
        fs::remove_all(FWorkDir);
    }
}

// Replaces a file of the same name, so a test can call WriteScriptApp and then put its own
// manifest in place, as SafeGraphicsTest does. Folders within the name are created.
void TE2eTest::WriteAppFile(const std::string& name, std::string_view content) const {
    WriteFile(FAppDir / name, content);
}

void TE2eTest::CopyApp(const std::string& name) const {
    // Merges into the application folder: files already there stay unless the copied application
    // has one of the same name.
    fs::copy(fs::path(CORVANE_E2E_APPS_DIR) / name, FAppDir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void TE2eTest::WriteScriptApp(std::string_view script, bool debugMode) const {
    WriteAppFile("Zyl.Web.Corvane.Resource.json", ScriptManifest(debugMode));
    WriteAppFile("main.json", ScriptMainForm);
    WriteAppFile("index.html", ScriptStartPage);
    WriteAppFile("test.js", script);
}

void TE2eTest::SetParam(std::string name, json::Value value) {
    // Reaches the page through config.js, which StageApp writes, so a call after packing has no
    // effect on that run.
    FParams.add(std::move(name), std::move(value));
}

void TE2eTest::SetEnvironment(std::string name, std::optional<std::string> value) {
    // The last call for a name wins, and an empty value removes the variable. This applies to the
    // application that the Run methods start, not to the packer.
    FEnvironment.insert_or_assign(std::move(name), std::move(value));
}

void TE2eTest::StageApp() const {
    // Tells the page where to report. The path is the one that the reading side polls, so both
    // come from FResultPath.
    json::Value config = json::Value::MakeObject();
    config.add("resultPath", json::Value::String(FResultPath.string()));
    config.add("params", FParams);
    WriteAppFile("config.js", "globalThis.CorvaneTestConfig = " + json::WriteAscii(config) + ";\n");
    fs::copy_file(CORVANE_E2E_PAGE_LIBRARY, FAppDir / "corvane.js", fs::copy_options::overwrite_existing);
    fs::copy_file(CORVANE_E2E_REPORT_SCRIPT, FAppDir / "report.js", fs::copy_options::overwrite_existing);
}

fs::path TE2eTest::PackApp() const {
    StageApp();
    // Placed beside the application folder, not in it, so that the packer's output is not among
    // the files it packs.
    const fs::path executable = FWorkDir / "test-app";
    TAppProcess pack({CORVANE_E2E_PACK, FAppDir.string(), "-o", executable.string(), "--host", HostExecutable().string()},
                     FWorkDir, "pack");
    pack.WaitForExit(PackLimit);
    // Covers a packer killed at its limit as well, since an empty status is not 0 either.
    if (pack.ExitStatus() != 0) throw std::runtime_error("corvane-pack failed:\n" + pack.Stderr());
    return executable;
}

TAppRun TE2eTest::RunUntilFinished(std::chrono::seconds limit) {
    return RunUntilFinished([](TAppProcess&) {}, limit);
}

// A failed ASSERT inside `act` leaves just that callback: the wait for the page and the collecting
// still follow.
TAppRun TE2eTest::RunUntilFinished(const std::function<void(TAppProcess&)>& act, std::chrono::seconds limit) {
    TAppProcess app({PackApp().string()}, FWorkDir, "app", FEnvironment);
    act(app);
    const bool timedOut = !WaitUntilFinished(app, limit);
    // Ends the program before its files are read, so that Collect sees its final output and exit
    // state.
    app.Stop();
    TAppRun run = Collect(app);
    // Stop does not mark a timeout, so the value Collect took from the process is replaced by the
    // outcome of the wait.
    run.TimedOut = timedOut;
    return run;
}

bool TE2eTest::WaitUntilFinished(TAppProcess& app, std::chrono::seconds limit) const {
    // An application that ended without finishing its page also counts as waited for, not as timed
    // out; TAppRun::Finished tells the two apart.
    return WaitForReport(app, [](const TPageReport& report) { return report.Done; }, {}, limit).Done || !app.Running();
}

TPageReport TE2eTest::WaitForReport(TAppProcess& app, const std::function<bool(const TPageReport&)>& until,
                                    std::string_view formClass, std::chrono::seconds limit) const {
    const fs::path path = ResultPath(formClass);
    TPageReport report;
    PollUntil(
        [&] {
            // An unreadable file leaves the previous report in place, so a half-written one does
            // not erase what was already known. Until the first readable file, `until` is given an
            // empty report.
            if (auto file = ReadResultFile(path)) report = std::move(*file);
            return until(report) || !app.Running();
        },
        limit);
    return report;
}

json::Value TE2eTest::WaitForResult(TAppProcess& app, std::string_view name, std::string_view formClass,
                                    std::chrono::seconds limit) const {
    // A result reported as null looks like one not reported yet, so waiting for it lasts until the
    // limit or the end of the application.
    const auto reported = [name](const TPageReport& report) { return !report.Result(name).isNull(); };
    return WaitForReport(app, reported, formClass, limit).Result(name);
}

// Meant for an application that ends by itself: the page's done mark is not waited for, and a
// timeout is the one WaitForExit records.
TAppRun TE2eTest::RunUntilExit(std::chrono::seconds limit) {
    TAppProcess app({PackApp().string()}, FWorkDir, "app", FEnvironment);
    app.WaitForExit(limit);
    return Collect(app);
}

// An empty form class gives results.json, "TForm2" gives results.TForm2.json. Collect takes these
// names apart again, so the two must change together.
fs::path TE2eTest::ResultPath(std::string_view formClass) const {
    std::string name(ResultStem);
    if (!formClass.empty()) name.append(".").append(formClass);
    return FWorkDir / name.append(ResultExtension);
}

TAppRun TE2eTest::Collect(const TAppProcess& app) const {
    TAppRun run;
    if (auto file = ReadResultFile(FResultPath)) {
        run.Results = std::move(file->Results);
        run.PageErrors = std::move(file->Errors);
        run.Finished = file->Done;
    }
    const std::string windowPrefix = std::string(ResultStem) + ".";
    for (const auto& entry : fs::directory_iterator(FWorkDir)) {
        const std::string name = entry.path().filename().string();
        // The main file has to be excluded by its path: results.json also begins with "results."
        // and ends with ".json", and would otherwise pass for a window's report.
        if (entry.path() == FResultPath || !name.starts_with(windowPrefix) || !name.ends_with(ResultExtension)) continue;
        // For results.TForm2.json this takes 19 - 8 - 5 = 6 characters from position 8, which is
        // "TForm2".
        std::string formClass = name.substr(windowPrefix.size(), name.size() - windowPrefix.size() - ResultExtension.size());
        if (auto file = ReadResultFile(entry.path())) run.Windows.emplace(std::move(formClass), std::move(*file));
    }
    run.TimedOut = app.TimedOut();
    run.ExitStatus = app.ExitStatus();
    run.TermSignal = app.TermSignal();
    run.Stdout = app.Stdout();
    run.Stderr = app.Stderr();
    return run;
}

fs::path HostExecutable() {
    return CORVANE_E2E_HOST;
}

}  // namespace corvane::e2e

namespace corvane::json {
// GoogleTest finds this through the namespace of Value, so it must stay in corvane::json; failed
// comparisons then show the values as JSON.
void PrintTo(const Value& value, std::ostream* out) {
    *out << WriteAscii(value);
}
}  // namespace corvane::json
