/*
 * Starts a program at the head of its own process group and follows it until it has been reaped.
 * The constructor spawns it with its output going to two log files; after that Running,
 * WaitForExit and Stop all go through Reap, which clears FRunning and records how the program
 * ended. FRunning also guards the signals, because the group number taken from FPid may belong to
 * other processes once the program is reaped. RunTool and ToolOutput wrap this sequence for short
 * helper programs, and PollUntil paces the waiting.
 */
#include "e2e/harness/AppProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace corvane::e2e {

namespace {

using namespace std::chrono_literals;
constexpr auto PollInterval = 20ms;
constexpr auto StopGrace = 5s;

// Ties the two spawn structures to a scope, so that they are destroyed even when starting the
// program throws. A copy would destroy the same structures a second time.
class TSpawnSetup {
public:
    TSpawnSetup() {
        posix_spawn_file_actions_init(&Actions);
        posix_spawnattr_init(&Attributes);
    }
    ~TSpawnSetup() {
        posix_spawnattr_destroy(&Attributes);
        posix_spawn_file_actions_destroy(&Actions);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    posix_spawn_file_actions_t Actions;
    posix_spawnattr_t Attributes;
};

// The test's environment with `changes` applied, as NAME=value entries.
std::vector<std::string> ChangedEnvironment(const TEnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // A changed name is dropped here even when it is about to get a new value, so it cannot
        // end up with two entries: with A=1 inherited and A changed to 2, just A=2 remains.
        if (!changes.contains(std::string(text.substr(0, text.find('='))))) entries.emplace_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

// The array form that exec takes; it points into `texts`.
std::vector<char*> NullTerminated(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

TAppProcess::TAppProcess(const std::vector<std::string>& argv, const std::filesystem::path& logDir,
                         const std::string& logName, const TEnvironmentChanges& environment)
    : FStdoutPath(logDir / (logName + ".stdout")), FStderrPath(logDir / (logName + ".stderr")) {
    if (argv.empty()) throw std::invalid_argument("No program to start.");
    TSpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.Actions, 1, FStdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&setup.Actions, 2, FStderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_setflags(&setup.Attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 stands for a new group numbered like the child's own process ID, which is why Signal
    // can address it as -FPid.
    posix_spawnattr_setpgroup(&setup.Attributes, 0);

    // Needs a name of its own: the pointer array made from it points into these strings. The
    // arrays may be temporaries, as they live until posix_spawnp has returned.
    const std::vector<std::string> environmentEntries = ChangedEnvironment(environment);
    const int error = posix_spawnp(&FPid, argv[0].c_str(), &setup.Actions, &setup.Attributes,
                                   NullTerminated(argv).data(), NullTerminated(environmentEntries).data());
    if (error != 0) {
        throw std::system_error(error, std::system_category(), "Cannot start " + argv[0]);
    }
    FRunning = true;
}

TAppProcess::~TAppProcess() {
    Stop();
}

bool TAppProcess::Running() {
    // More than a query: if the program has ended, this call reaps it and kills what is left of
    // its group.
    return FRunning && !Reap(false);
}

void TAppProcess::WaitForExit(std::chrono::milliseconds limit) {
    if (PollUntil([this] { return !Running(); }, limit)) return;
    // Kept apart from the exit status, which can still be set if the program answers SIGTERM by
    // exiting.
    FTimedOut = true;
    Stop();
}

void TAppProcess::Stop() {
    if (!FRunning) return;
    Signal(SIGTERM);
    if (PollUntil([this] { return Reap(false); }, StopGrace)) return;
    Signal(SIGKILL);
    Reap(true);
}

bool TAppProcess::Reap(bool block) {
    if (!FRunning) return true;
    // Starts zeroed: si_pid stays 0 when WNOHANG finds the program still running, which is tested
    // after the loop.
    siginfo_t info{};
    // WNOWAIT leaves the ended program a zombie that still holds its process
    // group, so no other process can have taken that group when it is signalled.
    const int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    while (waitid(P_PID, static_cast<id_t>(FPid), &info, flags) != 0) {
        if (errno != EINTR) throw std::system_error(errno, std::system_category(), "waitid");
    }
    if (info.si_pid == 0) return false;
    // Reaches helpers that outlived the program, whose own status no longer changes. It has to
    // come before waitpid, which gives the process ID free.
    Signal(SIGKILL);
    int status = 0;
    while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    FRunning = false;
    if (WIFEXITED(status)) FExitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) FTermSignal = WTERMSIG(status);
    return true;
}

void TAppProcess::Signal(int signal) const {
    ::kill(-FPid, signal);
}

std::string TAppProcess::Stdout() const {
    return ReadTextFile(FStdoutPath);
}

std::string TAppProcess::Stderr() const {
    return ReadTextFile(FStderrPath);
}

// Asks before looking at the clock, so `done` is called at least once even with a limit of zero.
// The time `done` itself takes can carry the wait past the limit.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return true;
}

int RunTool(const std::vector<std::string>& argv, const std::filesystem::path& logDir,
            std::chrono::milliseconds limit) {
    // The logs are named after the program without its folder, so a second run of the same tool
    // with the same log folder overwrites the first one's output.
    TAppProcess tool(argv, logDir, std::filesystem::path(argv.at(0)).filename().string());
    tool.WaitForExit(limit);
    return tool.ExitStatus().value_or(-1);
}

std::optional<std::string> ToolOutput(const std::vector<std::string>& argv, const std::filesystem::path& logDir,
                                      std::chrono::milliseconds limit) {
    TAppProcess tool(argv, logDir, std::filesystem::path(argv.at(0)).filename().string());
    tool.WaitForExit(limit);
    // An empty status differs from 0 as well, so a tool ended by a signal gives nothing too.
    if (tool.ExitStatus() != 0) return std::nullopt;
    return tool.Stdout();
}

// A file that cannot be opened reads as empty text, not as an error.
std::string ReadTextFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace corvane::e2e
