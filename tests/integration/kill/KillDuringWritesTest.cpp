// The host killed with SIGKILL while it writes INI and registry key files:
// each file is afterwards the whole of the round before or of the round being
// written, never a mix of the two, cut short or empty.
#include "kill/RoundValue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The writer, started on `folder` from round `first`, with its stdout on a pipe.
struct TWriter {
    pid_t Pid = -1;
    int Output = -1;

    TWriter(const fs::path& folder, unsigned long first) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        Pid = ::fork();
        if (Pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            const std::string round = std::to_string(first);
            ::execl(CORVANE_KILL_WRITER, CORVANE_KILL_WRITER, folder.c_str(), round.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        Output = fds[0];
    }
    ~TWriter() {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        if (Output >= 0) ::close(Output);
    }

    // What the writer printed, until it printed a line or its output ended.
    std::string ReadUntilLine(std::string printed = {}) const {
        char buffer[256];
        ssize_t count = 0;
        while (printed.find('\n') == std::string::npos && (count = ::read(Output, buffer, sizeof buffer)) > 0)
            printed.append(buffer, static_cast<std::size_t>(count));
        return printed;
    }

    // Kills it and returns the last round it reported, if any.
    std::optional<unsigned long> KillAndReadLastRound(std::string printed) {
        ::kill(Pid, SIGKILL);
        int status = 0;
        ::waitpid(Pid, &status, 0);
        Pid = -1;
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(Output, buffer, sizeof buffer)) > 0) {
            printed.append(buffer, static_cast<std::size_t>(count));
        }
        const std::size_t end = printed.rfind('\n');
        if (end == std::string::npos) return std::nullopt;
        const std::size_t start = printed.rfind('\n', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        return std::stoul(printed.substr(from, end - from));
    }
};

TEST(KillDuringWritesTest, EachFileIsTheWholeOldOrNewRoundAfterEveryKill) {
    std::string pattern = (fs::temp_directory_path() / "corvane-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Past the first round: the kills then fall anywhere in the writes that follow.
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    const struct {
        fs::path Path;
        std::string Section;
    } files[] = {{folder / kIniFileName, "S"}, {folder / (std::string(kRegistryKeyName) + ".ini"), kRegistryKeyName}};

    int newRoundsFound = 0;
    unsigned long first = 1;
    for (int kill = 0; kill < kKills; ++kill) {
        TWriter writer(folder, first);
        ASSERT_GT(writer.Pid, 0);
        const std::string printed = writer.ReadUntilLine();
        ASSERT_NE(printed.find('\n'), std::string::npos) << "the writer ended before its first round";
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        const std::optional<unsigned long> last = writer.KillAndReadLastRound(printed);
        ASSERT_TRUE(last);
        for (const auto& file : files) {
            const std::optional<unsigned long> round = WholeRound(file.Section, ReadBytes(file.Path));
            ASSERT_TRUE(round) << "kill " << kill << ": " << file.Path << " holds no whole round";
            ASSERT_TRUE(*round == *last || *round == *last + 1)
                << "kill " << kill << ": " << file.Path << " holds round " << *round << " after round " << *last;
            newRoundsFound += *round == *last + 1;
        }
        first = *last + 2;
    }
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(folder)) leftovers += entry.path().extension() == ".tmp";
    std::printf("%d kills: %d files held the round being written, %d unfinished temporary files were left\n", kKills,
                newRoundsFound, leftovers);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace corvane::test
