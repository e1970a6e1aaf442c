#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <unordered_map>

namespace corvane::server {

// Bounds the time a client may take to send a request's headers. The idle
// time-out of the HTTP layer restarts with every byte, so a client that sends
// one byte a second would hold its connection, and the thread serving it,
// for as long as it likes. Counted from the connection's accept, or from the
// previous answer on a kept-alive connection; a client still sending then has
// its socket shut down, which ends the connection in the HTTP layer.
// Safe from any thread.
class THeaderWatch {
public:
    explicit THeaderWatch(std::chrono::milliseconds timeout);

    THeaderWatch(const THeaderWatch&) = delete;
    THeaderWatch& operator=(const THeaderWatch&) = delete;

    // A new connection on socket `fd`: its first request's headers are due.
    // The socket must stay open until Closed.
    void Opened(const void* connection, int fd);
    // The request's headers are in: no limit until its answer is sent.
    void HeadersIn(const void* connection);
    // The answer is sent: the next request's headers are due.
    void Answered(const void* connection);
    // Called before the socket is closed, so that a shut-down never reaches
    // a later socket of the same number.
    void Closed(const void* connection);

private:
    using TClock = std::chrono::steady_clock;
    struct TConnection {
        int Fd = -1;
        std::optional<TClock::time_point> Due;
    };

    void Due(const void* connection);
    void Watch(std::stop_token stop);

    const std::chrono::milliseconds FTimeout;
    std::mutex FMutex;
    std::condition_variable_any FChanged;
    std::unordered_map<const void*, TConnection> FConnections;
    bool FSleepingWithoutDeadline = false;
    std::jthread FWatcher;  // last: stops before the rest goes
};

}  // namespace corvane::server
