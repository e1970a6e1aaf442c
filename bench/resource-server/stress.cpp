// Load and a slow client against a running resource server, on loopback only:
//   1. a slow client starts a request and sends its headers one byte a second;
//   2. CONNECTIONS keep-alive connections each send ROUNDS requests, one at a
//      time, all connections at once, while the slow client goes on;
//   3. everything is left idle (the slow client still sending) until the
//      server has closed it all, or LIMIT seconds have passed.
// Prints what was served and when the server let the slow client and the
// idle connections go. Exits non-zero when a request failed or a connection
// was still open at the limit.
//
// Usage: corvane-bench-server-stress PORT [CONNECTIONS [ROUNDS [LIMIT]]]
//        (defaults 1000, 10 and 150)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// One keep-alive connection and the answer it is reading.
struct TConnection {
    int Fd = -1;
    std::string Received;
    bool Waiting = false;  // for an answer
    std::optional<double> ClosedAt;  // seconds after the last answer of all

    // Takes one whole answer off Received; its status, or nothing while incomplete.
    std::optional<int> TakeAnswer() {
        const std::size_t end = Received.find("\r\n\r\n");
        if (end == std::string::npos) return std::nullopt;
        std::size_t length = 0;
        const std::size_t field = Received.find("Content-Length:");
        if (field != std::string::npos && field < end) {
            length = std::strtoul(Received.c_str() + field + 15, nullptr, 10);
        }
        if (Received.size() < end + 4 + length) return std::nullopt;
        const int status = std::atoi(Received.c_str() + Received.find(' ') + 1);
        Received.erase(0, end + 4 + length);
        return status;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvane-bench-server-stress PORT [CONNECTIONS [ROUNDS [LIMIT]]]\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 10;
    const double limit = argc > 4 ? std::atof(argv[4]) : 150;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;  // a desktop's soft limit of 1024 would not hold them
    ::setrlimit(RLIMIT_NOFILE, &files);

    const std::string request = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    const std::string slowHeaders = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(4096, 'a');
    const auto slowStart = TClock::now();
    int slowFd = Connect(port);
    std::size_t slowSent = 0;
    std::optional<double> slowDroppedAfter;
    auto nextSlowByte = slowStart;

    std::vector<TConnection> connections(static_cast<std::size_t>(count));
    int opened = 0;
    for (TConnection& connection : connections) opened += (connection.Fd = Connect(port)) >= 0;

    int ok = 0, failed = 0, round = 0;
    const auto loadStart = TClock::now();
    std::optional<TClock::time_point> lastAnswer;
    std::vector<pollfd> polled;
    while (SecondsSince(slowStart) < limit) {
        if (slowFd >= 0 && TClock::now() >= nextSlowByte) {
            if (::send(slowFd, slowHeaders.data() + slowSent % slowHeaders.size(), 1, MSG_NOSIGNAL) == 1) ++slowSent;
            nextSlowByte += std::chrono::seconds(1);
        }
        const bool answered =
            std::none_of(connections.begin(), connections.end(), [](const TConnection& c) { return c.Waiting; });
        if (answered && round < rounds) {
            ++round;
            for (TConnection& connection : connections) {
                if (connection.Fd < 0) continue;
                connection.Waiting = ::send(connection.Fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                                     static_cast<ssize_t>(request.size());
                if (!connection.Waiting) ++failed;
            }
        } else if (answered && !lastAnswer) {
            lastAnswer = TClock::now();
        }

        polled.clear();
        for (TConnection& connection : connections) {
            if (connection.Fd >= 0) polled.push_back({connection.Fd, POLLIN, 0});
        }
        if (slowFd >= 0) polled.push_back({slowFd, POLLIN, 0});
        if (polled.empty()) break;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextSlowByte - TClock::now());
        ::poll(polled.data(), polled.size(), slowFd >= 0 ? std::max<int>(0, static_cast<int>(wait.count())) : 1000);

        char buffer[65536];
        std::size_t at = 0;
        for (TConnection& connection : connections) {
            if (connection.Fd < 0) continue;
            const pollfd& entry = polled[at++];
            if (!(entry.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t read = ::recv(connection.Fd, buffer, sizeof buffer, 0);
            if (read <= 0) {
                ::close(connection.Fd);
                connection.Fd = -1;
                if (connection.Waiting) ++failed;
                connection.Waiting = false;
                if (lastAnswer) connection.ClosedAt = SecondsSince(*lastAnswer);
                continue;
            }
            connection.Received.append(buffer, static_cast<std::size_t>(read));
            while (const std::optional<int> status = connection.TakeAnswer()) {
                (*status == 200 ? ok : failed) += 1;
                connection.Waiting = false;
            }
        }
        if (slowFd >= 0 && (polled[at].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (::recv(slowFd, buffer, sizeof buffer, 0) <= 0) {
                ::close(slowFd);
                slowFd = -1;
                slowDroppedAfter = SecondsSince(slowStart);
            }
        }
    }
    const double loadSeconds = lastAnswer ? std::chrono::duration<double>(*lastAnswer - loadStart).count() : 0;

    int closed = 0;
    double lastClosed = 0;
    for (const TConnection& connection : connections) {
        if (!connection.ClosedAt) continue;
        ++closed;
        lastClosed = std::max(lastClosed, *connection.ClosedAt);
    }
    std::printf("keep-alive connections opened   %d of %d\n", opened, count);
    std::printf("requests answered 200           %d of %d (%d failed) in %.2f s, %.0f requests/s\n", ok,
                opened * rounds, failed, loadSeconds, loadSeconds > 0 ? ok / loadSeconds : 0.0);
    if (slowDroppedAfter) {
        std::printf("slow client dropped after       %.1f s, %zu header bytes sent\n", *slowDroppedAfter, slowSent);
    } else {
        std::printf("slow client still open after    %.0f s, %zu header bytes sent\n", limit, slowSent);
    }
    std::printf("idle connections closed         %d of %d, the last %.1f s after the last answer\n", closed, opened,
                lastClosed);
    return ok == opened * rounds && opened == count && failed == 0 && slowDroppedAfter && closed == opened ? 0 : 1;
}
