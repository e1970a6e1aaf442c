#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::e2e {

// Changes to a started program's environment: a name with a value sets it,
// a name without one removes it.
using TEnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// A program started by a test. It runs in a process group of its own, so that
// the web view's helper processes end with it; standard output and error go
// to files that the test reads afterwards.
class TAppProcess {
public:
    // Starts argv[0] (looked up in PATH when it has no slash) with the
    // environment of the test and `environment` applied to it. Throws when it
    // cannot be started.
    TAppProcess(const std::vector<std::string>& argv, const std::filesystem::path& logDir, const std::string& logName,
                const TEnvironmentChanges& environment = {});
    ~TAppProcess();
    TAppProcess(const TAppProcess&) = delete;
    TAppProcess& operator=(const TAppProcess&) = delete;

    pid_t Pid() const { return FPid; }
    bool Running();

    // Waits for the program to end; stops it once `limit` has passed.
    void WaitForExit(std::chrono::milliseconds limit);
    // Ends the program and whatever it started: politely first, then for sure.
    void Stop();

    // True when it was stopped at its time limit rather than ending by itself.
    bool TimedOut() const { return FTimedOut; }
    // The status it passed to exit; nothing while it runs or when a signal ended it.
    std::optional<int> ExitStatus() const { return FExitStatus; }
    // The signal that ended it, if one did.
    std::optional<int> TermSignal() const { return FTermSignal; }
    std::string Stdout() const;
    std::string Stderr() const;

private:
    // Reaps the program if it has ended; its helpers still running are ended too.
    bool Reap(bool block);
    void Signal(int signal) const;

    pid_t FPid = -1;
    bool FRunning = false;
    bool FTimedOut = false;
    std::optional<int> FExitStatus;
    std::optional<int> FTermSignal;
    std::filesystem::path FStdoutPath;
    std::filesystem::path FStderrPath;
};

// Checks `done` until it holds or `limit` has passed; returns its last answer.
// The limit only keeps a broken build from hanging the run; it measures nothing.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Runs a short helper program to its end; returns its exit status (-1 when it
// did not exit normally within the limit).
int RunTool(const std::vector<std::string>& argv, const std::filesystem::path& logDir,
            std::chrono::milliseconds limit = std::chrono::seconds(10));
// Runs a short helper program whose standard output is its answer; returns
// that output, or nothing when the program failed or did not end within the limit.
std::optional<std::string> ToolOutput(const std::vector<std::string>& argv, const std::filesystem::path& logDir,
                                      std::chrono::milliseconds limit = std::chrono::seconds(10));

std::string ReadTextFile(const std::filesystem::path& path);

}  // namespace corvane::e2e
