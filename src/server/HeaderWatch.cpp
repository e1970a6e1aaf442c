/*
 * Calling threads set and clear deadlines in a map under one mutex, while a single watcher thread
 * sweeps that map, shuts down the sockets that are overdue and sleeps until the earliest deadline
 * left. Clearing a deadline or erasing a connection does not wake the watcher, which finds the
 * change at its next sweep.
 */
#include "server/HeaderWatch.h"

#include <sys/socket.h>

#include <utility>

namespace corvane::server {

THeaderWatch::THeaderWatch(std::chrono::milliseconds timeout)
    : FTimeout(timeout), FWatcher([this](std::stop_token stop) { Watch(std::move(stop)); }) {}

void THeaderWatch::Opened(const void* connection, int fd) {
    {
        const std::lock_guard lock(FMutex);
        FConnections[connection].Fd = fd;
    }
    // Called once the block has released the mutex, which Due locks again and which is not
    // recursive.
    Due(connection);
}

void THeaderWatch::HeadersIn(const void* connection) {
    const std::lock_guard lock(FMutex);
    const auto found = FConnections.find(connection);
    if (found != FConnections.end()) found->second.Due.reset();
}

void THeaderWatch::Answered(const void* connection) { Due(connection); }

void THeaderWatch::Closed(const void* connection) {
    const std::lock_guard lock(FMutex);
    FConnections.erase(connection);
}

void THeaderWatch::Due(const void* connection) {
    bool wake = false;
    {
        const std::lock_guard lock(FMutex);
        const auto found = FConnections.find(connection);
        if (found == FConnections.end()) return;
        found->second.Due = TClock::now() + FTimeout;
        // Every new deadline is later than those already set, so the watcher
        // needs waking only when it waits for none.
        wake = std::exchange(FSleepingWithoutDeadline, false);
    }
    if (wake) FChanged.notify_one();
}

void THeaderWatch::Watch(std::stop_token stop) {
    std::unique_lock lock(FMutex);
    while (!stop.stop_requested()) {
        const TClock::time_point now = TClock::now();
        std::optional<TClock::time_point> next;
        for (auto& [connection, state] : FConnections) {
            if (!state.Due) continue;
            if (*state.Due <= now) {
                // Under the lock, so Closed cannot have let the socket go.
                ::shutdown(state.Fd, SHUT_RDWR);
                // The entry stays until Closed, but later sweeps no longer shut its socket down.
                state.Due.reset();
            } else if (!next || *state.Due < *next) {
                next = state.Due;
            }
        }
        FSleepingWithoutDeadline = !next;
        if (next) {
            // With a limit of 10 s, deadlines set at 0 s and 3 s fall at 10 s and 13 s: this
            // sleeps until 10 s, and the next sweep picks 13 s. The false predicate lets only the
            // deadline or a stop end the wait.
            FChanged.wait_until(lock, stop, *next, [] { return false; });
        } else {
            FChanged.wait(lock, stop, [this] { return !FSleepingWithoutDeadline; });
        }
    }
}

}  // namespace corvane::server
