#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace corvane::test {

// A database server run for one test executable: its files in a temporary
// folder owned by an unprivileged user (the servers refuse root), listening
// on 127.0.0.1 only. Stopped on destruction and killed with the test process
// if that dies first. A server that cannot start throws with the reason, so
// its tests fail rather than pass unseen.
class TDbServer {
public:
    // The server of `engine` ("PG", "MySQL", "FB"), started on first use and kept
    // until the executable ends.
    static TDbServer& Shared(const std::string& engine);

    ~TDbServer();
    TDbServer(const TDbServer&) = delete;
    TDbServer& operator=(const TDbServer&) = delete;

    int Port() const { return FPort; }
    // A database "corvane" the user "corvane" with the password Password() owns.
    static std::string Database() { return "corvane"; }
    static std::string User() { return "corvane"; }
    static std::string Password() { return "pw-corvane-7"; }
    // What a connection names as its database: Database(), or for Firebird
    // the path of its file on the server.
    const std::string& Target() const { return FTarget; }
    // The folder of the server's files (its log among them).
    const std::filesystem::path& Root() const { return FRoot; }

private:
    TDbServer() = default;
    void StartPostgres();
    void StartMariaDb();
    void StartFirebird();
    // Runs `argv` as the server's user; with `daemon` it is the server
    // process, otherwise it must succeed.
    void RunAs(std::vector<std::string> argv, bool daemon);
    void WaitUntil(const std::function<bool()>& ready, const std::string& what);
    void Stop();

    std::filesystem::path FRoot;
    std::string FTarget = Database();
    int FPort = 0;
    pid_t FPid = -1;
    int FStopSignal = 0;
};

}  // namespace corvane::test
