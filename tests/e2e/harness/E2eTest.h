#pragma once

#include "e2e/harness/AppProcess.h"
#include "json/Value.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::e2e {

// What one page has reported so far.
struct TPageReport {
    std::optional<json::Value> Results;  // nothing when it never reported
    std::vector<std::string> Errors;
    bool Done = false;  // the page called reportDone()

    // A reported value; null when it was not reported.
    json::Value Result(std::string_view name) const;
};

// What a test application left behind.
struct TAppRun {
    // The values of the page's report(name, value) calls; nothing when it never reported.
    std::optional<json::Value> Results;
    std::vector<std::string> PageErrors;
    bool Finished = false;  // the page called reportDone()
    bool TimedOut = false;  // the application had to be stopped at its time limit
    std::optional<int> ExitStatus;  // nothing when a signal ended it
    std::optional<int> TermSignal;  // the test's own stop ends it with SIGTERM
    std::string Stdout;
    std::string Stderr;
    // What the pages of further windows reported, by form class.
    std::map<std::string, TPageReport, std::less<>> Windows;

    // A reported value; null when it was not reported.
    json::Value Result(std::string_view name) const;
    // A value reported by the page of the further window of formClass; null when it was not reported.
    json::Value WindowResult(std::string_view formClass, std::string_view name) const;
    // Everything above as text, for failure messages.
    std::string Describe() const;
};

// Builds, packs and runs one test application per test. The test writes the
// application's files (or copies a folder of tests/e2e/apps/); packing adds
// the page library corvane.js, report.js and a generated config.js that tells
// report.js where the test expects the results. A page includes them as
//     <script src="corvane.js"></script>
//     <script src="config.js"></script>
//     <script src="report.js"></script>
// The page of a further window reports to a file of its own (see report.js).
class TE2eTest : public testing::Test {
protected:
    static constexpr std::chrono::seconds DefaultLimit{30};

    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& WorkDir() const { return FWorkDir; }
    // The application's folder, empty when a test starts.
    const std::filesystem::path& AppDir() const { return FAppDir; }

    void WriteAppFile(const std::string& name, std::string_view content) const;
    // Copies tests/e2e/apps/<name>/ into the application.
    void CopyApp(const std::string& name) const;
    // A script project with the main window's form class "TestForm" whose
    // start page runs `script` as test.js after the three scripts above; in
    // debug mode when `debugMode` is set.
    void WriteScriptApp(std::string_view script, bool debugMode = false) const;
    // Handed to the page as CorvaneTestConfig.params[name].
    void SetParam(std::string name, json::Value value);
    // Sets (or, without a value, removes) a variable in the application's
    // environment; the test's own environment stays as it is.
    void SetEnvironment(std::string name, std::optional<std::string> value);

    // Adds corvane.js, report.js and config.js to the application's folder.
    void StageApp() const;
    // Stages and packs the application; returns the executable. Throws with
    // corvane-pack's message when packing fails.
    std::filesystem::path PackApp() const;
    // Runs the application until its page calls reportDone() (or it ends, or
    // the limit passes), then ends it.
    TAppRun RunUntilFinished(std::chrono::seconds limit = DefaultLimit);
    // As above, but first calls `act` with the running application, for tests
    // that act on it from outside: answer its dialog, read what it put on the
    // clipboard. The limit counts from when `act` returns.
    TAppRun RunUntilFinished(const std::function<void(TAppProcess&)>& act, std::chrono::seconds limit = DefaultLimit);
    // Waits until the page of `app` has called reportDone() or `app` has
    // ended; false when the limit passed first.
    bool WaitUntilFinished(TAppProcess& app, std::chrono::seconds limit = DefaultLimit) const;
    // Runs the application until it ends by itself; stops it at the limit.
    TAppRun RunUntilExit(std::chrono::seconds limit = DefaultLimit);

    // While acting on `app`: reads the report of the main page (or of the
    // page of the further window of formClass) until `until` accepts it, the
    // application ends or the limit passes; returns the report last read.
    TPageReport WaitForReport(TAppProcess& app, const std::function<bool(const TPageReport&)>& until,
                              std::string_view formClass = {}, std::chrono::seconds limit = DefaultLimit) const;
    // Waits until the value `name` is reported; null when it never is.
    json::Value WaitForResult(TAppProcess& app, std::string_view name, std::string_view formClass = {},
                              std::chrono::seconds limit = DefaultLimit) const;

private:
    TAppRun Collect(const TAppProcess& app) const;
    std::filesystem::path ResultPath(std::string_view formClass) const;

    std::filesystem::path FWorkDir;
    std::filesystem::path FAppDir;
    std::filesystem::path FResultPath;
    json::Value FParams = json::Value::MakeObject();
    TEnvironmentChanges FEnvironment;
};

// The generic host executable, as built.
std::filesystem::path HostExecutable();

}  // namespace corvane::e2e

namespace corvane::json {
// Shows values as JSON text in test failures.
void PrintTo(const Value& value, std::ostream* out);
}  // namespace corvane::json
