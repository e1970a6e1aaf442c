// Clients that would hold a connection of the server: one that sends its
// headers a byte at a time holds no thread from others and is disconnected
// once its headers are overdue; a body the server cannot read is refused.
#include "support/ZipFixture.h"

#include "server/ResourceCache.h"
#include "server/ResourceServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace corvane::server {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Far beyond the header time-out, and still far short of the idle time-out,
// which each byte sent restarts anyway.
constexpr auto kWaitLimit = 30s;

int Occurrences(std::string_view text, std::string_view part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class TSlowClient {
public:
    explicit TSlowClient(int port) : FFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FConnected = ::connect(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~TSlowClient() { ::close(FFd); }

    bool Connected() const { return FConnected; }
    bool Send(std::string_view bytes) {
        return ::send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Sends one more byte of a header value every 50 ms, reading whatever
    // the server answers meanwhile, until the server ends the connection.
    // Returns what it answered; nothing when the connection is still open at
    // the limit.
    std::optional<std::string> DribbleUntilDropped() {
        std::string received;
        char buffer[4096];
        for (const auto limit = TClock::now() + kWaitLimit; TClock::now() < limit;) {
            if (!Send("a")) return received;
            pollfd readable{FFd, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0) continue;
            const ssize_t count = ::recv(FFd, buffer, sizeof buffer, 0);
            if (count <= 0) return received;
            received.append(buffer, static_cast<std::size_t>(count));
        }
        return std::nullopt;
    }

    // Everything the server sends until it closes; what came by the limit
    // when it does not.
    std::string ReadUntilClosed() {
        std::string received;
        const auto limit = TClock::now() + kWaitLimit;
        char buffer[4096];
        while (TClock::now() < limit) {
            pollfd readable{FFd, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0) continue;
            const ssize_t count = ::recv(FFd, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            received.append(buffer, static_cast<std::size_t>(count));
        }
        return received;
    }

private:
    int FFd;
    bool FConnected = false;
};

struct TSlowCase {
    const char* What;
    std::string Before;  // sent whole before the slow headers
};

void PrintTo(const TSlowCase& slowCase, std::ostream* out) { *out << slowCase.What; }

class SlowClientTest : public testing::TestWithParam<TSlowCase> {
protected:
    void SetUp() override {
        FServer.HeaderTimeout = 2s;
        FServer.Start(FGenerator);
    }

    std::mt19937 FGenerator{std::random_device{}()};
    TResourceServer FServer{std::make_shared<const TResourceCache>(
        std::make_shared<const std::string>(test::MakeZip({{"index.html", "<html></html>"}})))};
};

TEST_P(SlowClientTest, OthersAreServedAndTheSlowClientIsDroppedAfterTheHeaderTimeout) {
    const auto start = TClock::now();
    // More than the server has threads, so that one held per slow client
    // would leave none for the normal request.
    std::vector<std::unique_ptr<TSlowClient>> slowClients;
    for (int i = 0; i < 16; ++i) {
        slowClients.push_back(std::make_unique<TSlowClient>(FServer.Port()));
        ASSERT_TRUE(slowClients.back()->Connected());
        ASSERT_TRUE(slowClients.back()->Send(GetParam().Before + "GET /index.html HTTP/1.1\r\nX-Slow: "));
    }

    httplib::Client client("127.0.0.1", FServer.Port());
    const auto answer = client.Get("/index.html");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);

    for (auto& slowClient : slowClients) {
        const std::optional<std::string> received = slowClient->DribbleUntilDropped();
        ASSERT_TRUE(received) << "still connected";
        // Dropped, not refused as malformed: the only answer is that to the
        // request sent whole.
        EXPECT_EQ(Occurrences(*received, "HTTP/1.1 "), GetParam().Before.empty() ? 0 : 1) << *received;
        EXPECT_EQ(Occurrences(*received, "HTTP/1.1 200 "), GetParam().Before.empty() ? 0 : 1) << *received;
    }
    // Counted from its accept or from its last answer, both after `start`.
    EXPECT_GE(TClock::now() - start, FServer.HeaderTimeout);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SlowClientTest,
    testing::Values(TSlowCase{"FirstRequest", ""},
                    TSlowCase{"AfterAnAnswerOnAKeptAliveConnection",
                              "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}),
    [](const testing::TestParamInfo<TSlowCase>& info) { return std::string(info.param.What); });

// The HTTP layer would read such a body until its idle time-out and answer
// only then, long after the client has stopped sending.
TEST(UnknownTransferCodingTest, IsRefusedAtOnceAndTheConnectionClosed) {
    std::mt19937 generator(std::random_device{}());
    TResourceServer server(std::make_shared<const TResourceCache>(
        std::make_shared<const std::string>(test::MakeZip({{"index.html", "<html></html>"}}))));
    server.Start(generator);
    for (const std::string coding : {"gzip", "chunky", "gzip, chunked"}) {
        TSlowClient client(server.Port());
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.Send("POST /?localfile=/tmp/none HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Transfer-Encoding: " + coding + "\r\n\r\n5\r\nhello\r\n"));
        EXPECT_TRUE(client.ReadUntilClosed().starts_with("HTTP/1.1 501 ")) << coding;
    }
}

}  // namespace
}  // namespace corvane::server
