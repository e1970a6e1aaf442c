// The input is sent as it stands to the resource server over loopback, after
// "{PORT}" and "{TOKEN}" are replaced by the server's port and access cookie,
// so that the request line, Host, Origin, cookie and query of both the archive
// and the local file routes are reached. Whatever the bytes, the server
// answers or closes the connection, and serves the next request.
//
// libFuzzer's timer signal interrupts whichever thread it reaches, so every
// wait of the client goes on after an interruption: taken for the end of the
// answer, it once made a served probe look unanswered.
//
// A request that asks to close the connection follows the input, so that
// the server ends the exchange at once: a kept-alive connection that the
// client merely half-closes is only let go at the server's time-outs. Input
// that ends inside a request takes it as more of that request instead, and
// the half-close then mostly ends it; where the server goes on waiting for
// more of the request, a pause in its answer ends the exchange with a reset.
#include "fuzz/FuzzSupport.h"
#include "server/ResourceCache.h"
#include "server/ResourceServer.h"
#include "support/ZipFixture.h"

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

using namespace corvane;

namespace {

server::TResourceServer* Server() {
    static server::TResourceServer* server = [] {
        auto payload = std::make_shared<const std::string>(
            test::MakeZip({{"index.html", "<html>fuzz</html>"}, {"app/main.js", "main();"}}));
        // Lives as long as the fuzzer.
        auto* made = new server::TResourceServer(std::make_shared<const server::TResourceCache>(payload));
        std::mt19937 generator(std::random_device{}());
        made->Start(generator);
        return made;
    }();
    return server;
}

void ReplaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

// The answer up to the server's close, or up to a pause of `pause` in it;
// empty when it never answered.
std::string Exchange(const std::string& request, std::chrono::milliseconds pause) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(fd >= 0);
    // Each connection the server closes leaves its address pair waiting for
    // a minute, which at this rate would use up the client ports of a single
    // address; so the client's address goes round 127.0.0.2 to 127.0.0.254.
    static unsigned nextSource = 0;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + nextSource++ % 253);
    FUZZ_CHECK(::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(Server()->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    if (connected == EINTR) {
        // The handshake goes on; its outcome comes when the socket is writable.
        pollfd writable{fd, POLLOUT, 0};
        while (::poll(&writable, 1, -1) < 0 && errno == EINTR) {}
        socklen_t length = sizeof connected;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &connected, &length);
    }
    if (connected != 0) std::fprintf(stderr, "connect: %s\n", std::strerror(connected));
    FUZZ_CHECK(connected == 0);
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t count = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;  // the server may close early on a bad request
        sent += static_cast<std::size_t>(count);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[4096];
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(pause.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    // A reset, so that a server still waiting lets the connection go at once.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string probe = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::string request(fuzz::Bytes(data, size));
    ReplaceAll(request, "{PORT}", std::to_string(Server()->Port()));
    ReplaceAll(request, "{TOKEN}", Server()->AccessToken());
    Exchange(request + probe, std::chrono::milliseconds(100));
    const std::string answer = Exchange(probe, std::chrono::seconds(10));
    if (!answer.starts_with("HTTP/1.1 200")) std::fprintf(stderr, "the probe was answered: \"%.200s\"\n", answer.c_str());
    FUZZ_CHECK(answer.starts_with("HTTP/1.1 200"));
    return 0;
}
