#include "shell/ResourceServer.h"

#include "bridge/Base64.h"
#include "bridge/PayloadGetters.h"
#include "json/Parser.h"
#include "json/Value.h"
#include "json/Writer.h"
#include "shell/ContentTypes.h"
#include "shell/ResourceCache.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace corvane::shell {
namespace {

constexpr std::string_view kNotFoundPage = "<html><body><b>404 NOT FOUND</b></body></html>";
constexpr int kFirstPort = 1024;
constexpr int kPortCount = 64512;
constexpr int kPortDraws = 100;

// Every keep-alive connection holds one thread of its listener's pool while it
// lives, so the pool is sized well above the connections a web view (and a
// benchmark client) keeps open, and a connection may serve many requests.
constexpr std::size_t kRequestThreads = 32;
constexpr std::size_t kRequestsPerConnection = 100000;
// The HTTP layer's wait for a connection's next request does not notice that
// the server stops, so stopping waits out idle connections for up to this
// long. Reconnecting over loopback after an idle second costs next to nothing.
constexpr time_t kKeepAliveIdleSeconds = 1;

constexpr std::size_t kCopyChunk = 1 << 20;

struct TCloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFile = std::unique_ptr<std::FILE, TCloseFile>;

[[noreturn]] void ThrowFileError(std::string_view failure, const std::string& path) {
    throw std::runtime_error(std::string(failure) + " \"" + path + "\". " +
                             std::system_category().message(errno));
}

std::string ReadWholeFile(const std::string& path) {
    const TFile file(std::fopen(path.c_str(), "rb"));
    if (!file) ThrowFileError("Cannot open file", path);
    std::string bytes;
    std::size_t length = 0;
    do {
        bytes.resize(length + kCopyChunk);
        length += std::fread(bytes.data() + length, 1, kCopyChunk, file.get());
    } while (length == bytes.size());
    if (std::ferror(file.get())) ThrowFileError("Cannot read file", path);
    bytes.resize(length);
    return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    const TFile file(std::fopen(path.c_str(), "wb"));
    if (!file) ThrowFileError("Cannot create file", path);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0) {
        ThrowFileError("Cannot write file", path);
    }
}

// Empty when absent.
std::string QueryParameter(const httplib::Request& request, std::string_view name) {
    for (const auto& [key, value] : request.params) {
        if (EqualsIgnoringAsciiCase(key, name)) return value;
    }
    return {};
}

// Served through a content provider: the bytes are written from where they
// lie, and the HTTP layer never compresses such a body (compressing over
// loopback only costs time). `bytes` must outlive the response; `release`,
// run when the response is gone, may hold what they live in.
void SetBody(httplib::Response& response, std::string_view bytes, const std::string& contentType,
             httplib::ContentProviderResourceReleaser release = nullptr) {
    if (bytes.empty()) {
        response.set_header("Content-Type", contentType);
        return;
    }
    response.set_content_provider(
        bytes.size(), contentType,
        [bytes](std::size_t offset, std::size_t count, httplib::DataSink& sink) {
            return sink.write(bytes.data() + offset, count);
        },
        std::move(release));
}

// A body made for this response alone.
void SetOwnBody(httplib::Response& response, std::string bytes, const std::string& contentType) {
    auto body = std::make_shared<const std::string>(std::move(bytes));
    SetBody(response, *body, contentType, [body](bool) {});
}

bool HasIpv6Loopback() {
    const int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return bound;
}

// Answers every request of one listening port. Immutable once built, so all
// request threads of both listeners share it.
class TRequestHandler {
public:
    TRequestHandler(std::shared_ptr<const TResourceCache> cache, std::function<void()> onNotFound, int port)
        : FCache(std::move(cache)), FOnNotFound(std::move(onNotFound)) {
        const std::string suffix = ":" + std::to_string(port);
        FHosts = {"127.0.0.1" + suffix, "localhost" + suffix, "[::1]" + suffix};
        for (std::size_t i = 0; i < FHosts.size(); ++i) FOrigins[i] = "http://" + FHosts[i];
    }

    void operator()(const httplib::Request& request, httplib::Response& response) const {
        const std::string localFile = QueryParameter(request, "localfile");
        if (request.method == "GET") {
            if (request.path == "/favicon.ico") return;
            if (localFile.empty()) {
                ServeArchiveFile(request, response);
            } else if (IsOwnPageRequest(request)) {
                AnswerFileErrors(response, [&] { ReadLocalFile(request, response, localFile); });
            } else {
                response.status = 403;
            }
        } else if (request.method == "POST" && !localFile.empty() && !request.body.empty()) {
            if (IsOwnPageRequest(request)) {
                AnswerFileErrors(response, [&] { WriteLocalFile(request, localFile); });
            } else {
                response.status = 403;
            }
        }
    }

private:
    // The local file routes reach any file of the user, so only this
    // server's own pages may use them: a page of another site can make the
    // web view send requests to loopback, but not with this Host and Origin.
    bool IsOwnPageRequest(const httplib::Request& request) const {
        if (!IsOneOf(FHosts, request.get_header_value("Host"))) return false;
        return !request.has_header("Origin") || IsOneOf(FOrigins, request.get_header_value("Origin"));
    }

    static bool IsOneOf(const std::array<std::string, 3>& allowed, std::string_view value) {
        return std::ranges::any_of(allowed, [value](const std::string& own) {
            return EqualsIgnoringAsciiCase(own, value);
        });
    }

    template <class Operation>
    static void AnswerFileErrors(httplib::Response& response, Operation operation) {
        try {
            operation();
        } catch (const std::exception& error) {
            response.status = 500;
            SetOwnBody(response, error.what(), "text/plain; charset=utf-8");
        }
    }

    // The cache outlives every response: the listeners that own this handler
    // finish their requests before they go.
    void ServeArchiveFile(const httplib::Request& request, httplib::Response& response) const {
        const TResourceCache::TBody* body = FCache->Find(std::string_view(request.path).substr(1));
        if (!body) {
            response.status = 404;
            SetBody(response, kNotFoundPage, "text/html");
            if (FOnNotFound) FOnNotFound();
            return;
        }
        SetBody(response, body->Bytes, body->ContentType);
    }

    static void ReadLocalFile(const httplib::Request& request, httplib::Response& response,
                              const std::string& path) {
        json::Value answer = json::Value::MakeObject();
        answer.add("GUID", json::Value::String(QueryParameter(request, "guid")));
        answer.add("Bytes", json::Value::String(bridge::EncodeBase64Lines(ReadWholeFile(path))));
        SetOwnBody(response, json::WriteAscii(answer), "application/json");
    }

    static void WriteLocalFile(const httplib::Request& request, const std::string& path) {
        const std::optional<json::Value> body = json::Parse(request.body);
        std::string text;
        if (!body || !bridge::GetText(&*body, "Bytes", text)) return;
        const std::string bytes = bridge::DecodeBase64(text);
        if (!bytes.empty()) WriteWholeFile(path, bytes);
    }

    std::shared_ptr<const TResourceCache> FCache;
    std::function<void()> FOnNotFound;
    std::array<std::string, 3> FHosts;
    std::array<std::string, 3> FOrigins;
};

}  // namespace

// One listening socket with its accept loop on a thread of its own.
class TResourceServer::TListener {
public:
    explicit TListener(std::shared_ptr<const TRequestHandler> handler) {
        const auto serve = [handler = std::move(handler)](const httplib::Request& request,
                                                           httplib::Response& response) {
            (*handler)(request, response);
        };
        // GETs, nearly every request, skip the HTTP layer's routing by regular
        // expression: it costs more than the archive route itself, and ".*"
        // does not match a path holding a line break.
        FServer.set_pre_routing_handler([serve](const httplib::Request& request, httplib::Response& response) {
            if (request.method != "GET") return httplib::Server::HandlerResponse::Unhandled;
            serve(request, response);
            return httplib::Server::HandlerResponse::Handled;
        });
        // HEAD requests reach the GET route.
        FServer.Get(".*", serve).Post(".*", serve).Put(".*", serve);
        FServer.Patch(".*", serve).Delete(".*", serve).Options(".*", serve);
        // The HTTP layer takes ownership of the queue it is handed.
        FServer.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(kRequestThreads).release(); };
        FServer.set_keep_alive_max_count(kRequestsPerConnection);
        FServer.set_keep_alive_timeout(kKeepAliveIdleSeconds);
        // Header and body leave in two writes; without this the body waits
        // for the client's delayed acknowledgement.
        FServer.set_tcp_nodelay(true);
        // The default also sets SO_REUSEPORT, which would let a second
        // process bind a port already in use instead of failing over to a
        // new draw.
        FServer.set_socket_options([this](socket_t socket) {
            int on = 1;
            ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            FSocket = socket;
        });
    }

    ~TListener() {
        FServer.stop();
        if (FThread.joinable()) FThread.join();
    }

    // False when the address cannot be bound at that port. Otherwise returns
    // once the accept loop runs, so that stopping always finds it running.
    bool Listen(const std::string& host, int port) {
        if (!FServer.bind_to_port(host, port)) return false;
        // The HTTP layer listens with a backlog of 5: clients opening more
        // connections at once than that would wait a second for a SYN retry.
        ::listen(FSocket, SOMAXCONN);
        FThread = std::thread([this] {
            FServer.listen_after_bind();
            FLoopEnded = true;
        });
        while (!FServer.is_running() && !FLoopEnded) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    httplib::Server FServer;
    socket_t FSocket = -1;
    std::thread FThread;
    std::atomic<bool> FLoopEnded = false;
};

TResourceServer::TResourceServer(std::shared_ptr<const std::string> payload)
    : FCache(std::make_shared<const TResourceCache>(std::move(payload))) {}

TResourceServer::~TResourceServer() { Stop(); }

void TResourceServer::Start(std::mt19937& generator) {
    Stop();
    const bool ipv6 = HasIpv6Loopback();
    std::uniform_int_distribution<int> draw(0, kPortCount - 1);
    for (int attempt = 0; attempt < kPortDraws; ++attempt) {
        const int port = kFirstPort + draw(generator);
        const auto handler = std::make_shared<const TRequestHandler>(FCache, OnNotFound, port);
        std::vector<std::unique_ptr<TListener>> listeners;
        const auto listen = [&](const std::string& host) {
            return listeners.emplace_back(std::make_unique<TListener>(handler))->Listen(host, port);
        };
        // A taken IPv6 port fails the draw like a taken IPv4 one.
        if (!listen("127.0.0.1") || (ipv6 && !listen("::1"))) continue;
        FListeners = std::move(listeners);
        FPort = port;
        return;
    }
    throw std::runtime_error("The resource server found no free loopback port in " +
                             std::to_string(kPortDraws) + " random draws.");
}

void TResourceServer::Stop() { FListeners.clear(); }

}  // namespace corvane::shell
