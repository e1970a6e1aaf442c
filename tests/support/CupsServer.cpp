/*
 * Starts a private cupsd for a test, sets up its queues with the lpadmin program and collects what
 * they print. The constructor writes a complete server tree below the root and returns only once
 * the scheduler accepts connections, so queues can be added right after it. Printed jobs travel
 * through the capture backend into the jobs folder, which WaitForJobs polls. FPid is positive only
 * while there is a child to stop.
 */
#include "support/CupsServer.h"

#include "support/Environment.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace corvane::test {

namespace {

using namespace std::chrono_literals;

// The pointers in `args` refer to the strings of `argv` and end with the null that exec needs. A
// program that cannot be started throws; how it exits is left to the caller, who has to wait for
// the pid.
pid_t Spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

bool Accepts(const std::string& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `address` starts out zeroed, so copying at most one byte less than the array leaves a
    // terminating null.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Keeps the document and its title; the first form of the call lists the device.
const char* const Backend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Capture"'; exit 0; }
umask 022
folder=${DEVICE_URI#capture:}
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$folder/job-$1.tmp" || exit 1
printf '%s' "$3" > "$folder/job-$1.title"
mv "$folder/job-$1.tmp" "$folder/job-$1.pdf"
)";

}  // namespace

std::string RunProgram(const std::vector<std::string>& argv) {
    int ends[2];
    // Close-on-exec keeps both ends out of the child, except for the copy that becomes its stdout.
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const pid_t pid = Spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read loop would never see the end of the output.
    close(ends[1]);
    std::string output;
    char buffer[4096];
    // The output is drained before the wait: a child that fills the pipe would otherwise block and
    // never exit.
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal counts as a failure too, not just a nonzero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
    return output;
}

TCupsServer::TCupsServer(const std::filesystem::path& root) : FRoot(root) {
    namespace fs = std::filesystem;
    for (const char* folder : {"spool", "cache", "state", "tmp", "log", "bin/backend", "jobs"})
        fs::create_directories(FRoot / folder);
    // The helper programs come from the installed CUPS, but the backend folder is our own, so
    // "capture" is the only backend this scheduler finds.
    for (const char* part : {"daemon", "notifier"})
        fs::create_directory_symlink(fs::path("/usr/lib/cups") / part, FRoot / "bin" / part);
    WriteBytes(FRoot / "bin/backend/capture", Backend);
    // A backend only its owner may run is run as the scheduler's own user
    // rather than "lp", so it can write into the test's private folders.
    fs::permissions(FRoot / "bin/backend/capture", fs::perms::owner_all);
    const std::string r = FRoot.string();
    // No operation asks for authentication, which lets lpadmin create queues without a password.
    WriteBytes(FRoot / "cupsd.conf", "Listen " + Socket() + "\nLogLevel info\nBrowsing No\nWebInterface No\n"
                                     "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                     "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                     "  </Limit>\n</Policy>\n");
    WriteBytes(FRoot / "cups-files.conf", "ServerRoot " + r + "\nServerBin " + r + "/bin\nRequestRoot " + r +
                                              "/spool\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nTempDir " +
                                              r + "/tmp\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                                              "/log/access_log\nPageLog " + r + "/log/page_log\n");
    // "-f" keeps cupsd in the foreground, so FPid is the scheduler itself and not a parent that
    // exits at once.
    FPid = Spawn({"/usr/sbin/cupsd", "-f", "-c", r + "/cupsd.conf", "-s", r + "/cups-files.conf"}, nullptr);
    for (auto waited = 0ms; !Accepts(Socket()); waited += 50ms) {
        if (waited > 60s || waitpid(FPid, nullptr, WNOHANG) == FPid) {
            // A constructor that throws gets no destructor call, so the child has to be stopped
            // here.
            Stop();
            throw std::runtime_error("cupsd did not start; see " + r + "/log/error_log");
        }
        std::this_thread::sleep_for(50ms);
    }
}

TCupsServer::~TCupsServer() { Stop(); }

void TCupsServer::Stop() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    // waitpid gives 0 while the child runs and its pid once it is reaped. After 30 seconds SIGKILL
    // follows, which cannot be ignored, so the blocking wait ends.
    for (auto waited = 0ms; waitpid(FPid, nullptr, WNOHANG) == 0; waited += 50ms) {
        if (waited > 30s) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    FPid = -1;
}

void TCupsServer::AddQueue(const std::string& name) {
    // The backend cuts "capture:" off the device URI and writes to the folder that remains. "-E"
    // has to follow "-p": there it enables the queue, before it it would ask for encryption.
    RunProgram({"lpadmin", "-h", Socket(), "-p", name, "-v", "capture:" + Jobs().string(), "-E"});
}

void TCupsServer::SetDefault(const std::string& name) { RunProgram({"lpadmin", "-h", Socket(), "-d", name}); }

std::vector<std::filesystem::path> TCupsServer::WaitForJobs(std::size_t count, std::chrono::seconds timeout) const {
    for (auto waited = 0ms;; waited += 100ms) {
        std::vector<std::filesystem::path> documents;
        // The backend writes a .tmp file and renames it after the title is stored, so a .pdf seen
        // here is complete and has its title.
        for (const auto& entry : std::filesystem::directory_iterator(Jobs()))
            if (entry.path().extension() == ".pdf") documents.push_back(entry.path());
        if (documents.size() >= count) {
            // Sorted as text, so job-10.pdf comes before job-9.pdf. There may be more documents
            // than `count`.
            std::ranges::sort(documents);
            return documents;
        }
        if (waited > timeout) return {};
        std::this_thread::sleep_for(100ms);
    }
}

}  // namespace corvane::test
