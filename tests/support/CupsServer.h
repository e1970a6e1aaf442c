#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// Runs a program and returns what it wrote to stdout; throws when it cannot
// start or exits with a failure.
std::string RunProgram(const std::vector<std::string>& argv);

// A private CUPS scheduler for one test, listening on a socket in `root`
// only. Its queues print through a backend that keeps each job's document as
// "job-<id>.pdf" and its title as "job-<id>.title" in Jobs(). Stopped on
// destruction, whatever the test did.
class TCupsServer {
public:
    explicit TCupsServer(const std::filesystem::path& root);
    ~TCupsServer();
    TCupsServer(const TCupsServer&) = delete;
    TCupsServer& operator=(const TCupsServer&) = delete;

    // What CUPS_SERVER names to reach this scheduler.
    std::string Socket() const { return (FRoot / "cups.sock").string(); }
    std::filesystem::path Jobs() const { return FRoot / "jobs"; }

    void AddQueue(const std::string& name);
    void SetDefault(const std::string& name);

    // The documents of the jobs that have arrived so far, once `count` have
    // (empty when they do not within `timeout`).
    std::vector<std::filesystem::path> WaitForJobs(std::size_t count,
                                                   std::chrono::seconds timeout = std::chrono::seconds(60)) const;

private:
    void Stop();

    std::filesystem::path FRoot;
    pid_t FPid = -1;
};

}  // namespace corvane::test
