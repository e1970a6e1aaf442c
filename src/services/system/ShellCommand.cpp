#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "services/system/SystemHandlers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::services {

namespace {

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd = -1) : FFd(fd) {}
    ~TFileDescriptor() { Close(); }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return FFd; }
    void Close() {
        if (FFd >= 0) close(FFd);
        FFd = -1;
    }

private:
    int FFd;
};

class TSpawnActions {
public:
    TSpawnActions() { posix_spawn_file_actions_init(&FActions); }
    ~TSpawnActions() { posix_spawn_file_actions_destroy(&FActions); }
    TSpawnActions(const TSpawnActions&) = delete;
    TSpawnActions& operator=(const TSpawnActions&) = delete;

    posix_spawn_file_actions_t* Get() { return &FActions; }

private:
    posix_spawn_file_actions_t FActions;
};

// The shell's arguments. The working folder and the command reach the inner
// script as positional parameters, so the folder is never read as shell text.
std::vector<std::string> ShellArguments(const std::string& command, const std::string& workDir) {
    if (workDir.empty()) return {"/bin/sh", "-c", command};
    return {"/bin/sh", "-c", "cd -- \"$1\" && exec /bin/sh -c \"$2\"", "sh", workDir, command};
}

// Runs the command with its standard output on a pipe and returns all it
// wrote; standard error stays the host's. Blocks until the shell has exited.
std::string RunShell(const std::string& command, const std::string& workDir) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    TFileDescriptor reading(ends[0]);
    TFileDescriptor writing(ends[1]);

    TSpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.Get(), writing.Get(), STDOUT_FILENO);
    std::vector<std::string> arguments = ShellArguments(command, workDir);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/bin/sh", actions.Get(), nullptr, argv.data(), environ);
    // Our copy of the writing end must go, or the pipe never reports its end.
    writing.Close();
    if (spawned != 0) return {};

    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(reading.Get(), buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            break;
        }
        output.append(buffer, static_cast<std::size_t>(count));
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return output;
}

// The output read in chunks of at most 511 bytes, each ending at a line feed
// or at that limit; every chunk becomes one line ended by a line feed.
std::string OutputLines(std::string_view output) {
    static constexpr std::size_t ChunkLimit = 511;
    std::string lines;
    while (!output.empty()) {
        const std::size_t feed = output.substr(0, ChunkLimit).find('\n');
        std::string_view chunk = output.substr(0, feed == std::string_view::npos ? ChunkLimit : feed + 1);
        output.remove_prefix(chunk.size());
        if (chunk.ends_with('\n')) chunk.remove_suffix(1);
        lines.append(chunk);
        lines += '\n';
    }
    return lines;
}

void ShellExecute(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    std::string command, workDir;
    if (!json::GetText(&data, "Command", command)) return;
    json::GetText(&data, "WorkDir", workDir);
    json::Value answer = json::Value::MakeObject();
    answer.add("Result", json::Value::String(OutputLines(RunShell(command, workDir))));
    connector.SendWebMessage(bridge::NM_SHELL_EXECUTE, std::move(answer));
}

}  // namespace

void RegisterShellCommandHandler() { bridge::RegisterHandler(bridge::NM_SHELL_EXECUTE, ShellExecute); }

}  // namespace corvane::services
