#include "server/ResourceServer.h"

#include "base/AsciiCase.h"
#include "base/CallGuarded.h"
#include "base/FileIo.h"
#include "json/Base64.h"
#include "json/Parser.h"
#include "json/PayloadGetters.h"
#include "json/Value.h"
#include "server/ContentTypes.h"
#include "server/HeaderWatch.h"
#include "server/LocalFileAnswer.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace corvane::server {
namespace {

constexpr std::string_view kNotFoundPage = "<html><body><b>404 NOT FOUND</b></body></html>";
constexpr int kFirstPort = 1024;
constexpr int kPortCount = 64512;
constexpr int kPortDraws = 100;

// Idle keep-alive connections and stalled clients are closed after this long.
// Stopping does not wait for it: the daemon closes every connection at once.
constexpr unsigned kConnectionTimeoutSeconds = 60;

// The daemon splits its connection limit evenly over its pool threads, while
// the kernel hands new connections to whichever thread accepts first. With
// the default total (1,020) one thread could fill its half while the other
// idles, and further clients would wait unaccepted until a time-out frees a
// place; so each thread may hold as many as the whole default.
constexpr unsigned kConnectionsPerThread = 1020;

struct TDestroyResponse {
    void operator()(MHD_Response* response) const { MHD_destroy_response(response); }
};
using TResponse = std::unique_ptr<MHD_Response, TDestroyResponse>;

struct TStopDaemon {
    void operator()(MHD_Daemon* daemon) const { MHD_stop_daemon(daemon); }
};
using TDaemon = std::unique_ptr<MHD_Daemon, TStopDaemon>;

// Empty when absent.
std::string QueryParameter(MHD_Connection* connection, std::string_view name) {
    struct TSearch {
        std::string_view Name;
        std::string Value;
    } search{name, {}};
    MHD_get_connection_values_n(
        connection, MHD_GET_ARGUMENT_KIND,
        [](void* cls, MHD_ValueKind, const char* key, std::size_t keySize, const char* value,
           std::size_t valueSize) {
            auto& search = *static_cast<TSearch*>(cls);
            if (!base::SameText(std::string_view(key, keySize), search.Name)) return MHD_YES;
            if (value) search.Value.assign(value, valueSize);
            return MHD_NO;
        },
        &search);
    return search.Value;
}

// The HTTP layer hands the path on as a C string, where a decoded "%00" would
// cut "/index.html%00.png" down to an entry that exists. Left as written, such
// a path finds nothing, as it would with its NUL.
std::size_t Unescape(void*, MHD_Connection*, char* text) {
    return std::string_view(text).find("%00") == std::string_view::npos ? MHD_http_unescape(text) : std::strlen(text);
}

// Takes back an object handed to the HTTP layer as a raw pointer.
template <class T>
void Release(void* object) {
    const std::unique_ptr<T> owned(static_cast<T*>(object));
}

// `bytes` must outlive the response.
TResponse BorrowedBody(std::string_view bytes) {
    return TResponse(MHD_create_response_from_buffer(bytes.size(), const_cast<char*>(bytes.data()),
                                                     MHD_RESPMEM_PERSISTENT));
}

// A content source's body, held until the response is done with it. The
// content source outlives the daemons, so a body it keeps itself is safe too.
TResponse SourceBody(std::shared_ptr<const TBody> body) {
    auto handle = std::make_unique<std::shared_ptr<const TBody>>(std::move(body));
    const std::string& bytes = (*handle)->Bytes;
    TResponse response(MHD_create_response_from_buffer_with_free_callback_cls(
        bytes.size(), const_cast<char*>(bytes.data()), &Release<std::shared_ptr<const TBody>>, handle.get()));
    if (response) handle.release();
    return response;
}

// A body made for this response alone, released with it.
TResponse OwnBody(std::string bytes) {
    auto body = std::make_unique<std::string>(std::move(bytes));
    TResponse response(MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), &Release<std::string>, body.get()));
    if (response) body.release();
    return response;
}

// An answer made as it is sent. A failure on the way closes the connection,
// so the client sees a cut answer, never a wrong one.
TResponse StreamedBody(std::unique_ptr<TLocalFileAnswer> answer) {
    constexpr std::size_t kBlockSize = 256 * 1024;
    TResponse response(MHD_create_response_from_callback(
        answer->Size(), kBlockSize,
        [](void* cls, std::uint64_t position, char* out, std::size_t max) -> ssize_t {
            try {
                const std::size_t count = static_cast<TLocalFileAnswer*>(cls)->Read(position, out, max);
                return count == 0 ? MHD_CONTENT_READER_END_OF_STREAM : static_cast<ssize_t>(count);
            } catch (...) {
                return MHD_CONTENT_READER_END_WITH_ERROR;
            }
        },
        answer.get(), &Release<TLocalFileAnswer>));
    if (response) answer.release();
    return response;
}

// A null `contentType` sends no Content-Type header.
MHD_Result Send(MHD_Connection* connection, unsigned status, TResponse response,
                const char* contentType = nullptr) {
    if (!response) return MHD_NO;
    if (contentType && MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_TYPE, contentType) != MHD_YES) {
        return MHD_NO;
    }
    return MHD_queue_response(connection, status, response.get());
}

MHD_Result SendEmpty(MHD_Connection* connection, unsigned status = MHD_HTTP_OK) {
    return Send(connection, status, BorrowedBody({}));
}

// The HTTP layer reads the body of any transfer coding but "chunked" until
// the idle time-out, even after the client has stopped sending, and only
// then answers. Such a request is refused at once instead.
bool HasUnknownTransferCoding(MHD_Connection* connection) {
    const char* coding =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    return coding && !base::SameText(coding, "chunked");
}

// 128 bits from the kernel's generator, as hex text.
std::string NewAccessToken() {
    std::array<unsigned char, 16> bits{};
    if (::getrandom(bits.data(), bits.size(), 0) != static_cast<ssize_t>(bits.size())) {
        throw std::runtime_error("The resource server got no random bits for its access cookie.");
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string token;
    for (const unsigned char bit : bits) token.append({digits[bit >> 4], digits[bit & 15]});
    return token;
}

// As long for every guess of the secret's length, so that the answer's timing
// tells nothing about how much of a guess was right.
bool IsSameSecret(std::string_view guess, std::string_view secret) {
    if (guess.size() != secret.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < secret.size(); ++i) difference |= guess[i] ^ secret[i];
    return difference == 0;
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
// pool threads of both daemons share it.
class TRequestHandler {
public:
    TRequestHandler(std::shared_ptr<const IContentSource> content, base::TEvent<> onNotFound, int port,
                    std::string accessToken, std::shared_ptr<THeaderWatch> headerWatch)
        : FContent(std::move(content)),
          FOnNotFound(std::move(onNotFound)),
          FAccessToken(std::move(accessToken)),
          FHeaderWatch(std::move(headerWatch)) {
        const std::string suffix = ":" + std::to_string(port);
        FHosts = {"127.0.0.1" + suffix, "localhost" + suffix, "[::1]" + suffix};
        for (std::size_t i = 0; i < FHosts.size(); ++i) FOrigins[i] = "http://" + FHosts[i];
    }

    // The daemons' access handler. The first call of a request, made once its
    // headers are in, leaves a body buffer in `request`; the calls that follow
    // fill it with a POST's body, and the last one, with no data, answers.
    // (An answer queued before the request is read whole closes the
    // connection after it.)
    static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* uploadData, std::size_t* uploadSize, void** request) {
        try {
            const auto& handler = *static_cast<const TRequestHandler*>(cls);
            if (!*request) {
                *request = std::make_unique<std::string>().release();
                handler.FHeaderWatch->HeadersIn(connection);
                if (HasUnknownTransferCoding(connection)) return SendEmpty(connection, MHD_HTTP_NOT_IMPLEMENTED);
                return MHD_YES;
            }
            auto& body = *static_cast<std::string*>(*request);
            if (*uploadSize) {
                if (std::string_view(method) == MHD_HTTP_METHOD_POST) body.append(uploadData, *uploadSize);
                *uploadSize = 0;
                return MHD_YES;
            }
            return handler.Answer(connection, method, url, body);
        } catch (...) {
            return MHD_NO;  // closes the connection
        }
    }

    // Releases the body buffer once its request is over, answered or not.
    static void Completed(void* cls, MHD_Connection* connection, void** request, MHD_RequestTerminationCode) {
        Release<std::string>(*request);
        base::CallGuarded("the resource server's header watch",
                          [&] { static_cast<THeaderWatch*>(cls)->Answered(connection); });
    }

    // Starts and ends the header watch of each connection.
    static void ConnectionChanged(void* cls, MHD_Connection* connection, void**,
                                  MHD_ConnectionNotificationCode change) {
        auto& watch = *static_cast<THeaderWatch*>(cls);
        base::CallGuarded("the resource server's header watch", [&] {
            if (change == MHD_CONNECTION_NOTIFY_CLOSED) {
                watch.Closed(connection);
            } else if (const MHD_ConnectionInfo* info =
                           MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
                watch.Opened(connection, info->connect_fd);
            }
        });
    }

    THeaderWatch* HeaderWatch() const { return FHeaderWatch.get(); }

private:
    MHD_Result Answer(MHD_Connection* connection, std::string_view method, std::string_view path,
                      std::string_view body) const {
        const std::string localFile = QueryParameter(connection, "localfile");
        if (method == MHD_HTTP_METHOD_GET) {
            if (path == "/favicon.ico") return SendEmpty(connection);
            if (localFile.empty()) return ServeArchiveFile(connection, path);
            if (!IsOwnPageRequest(connection)) return SendEmpty(connection, MHD_HTTP_FORBIDDEN);
            return AnswerFileErrors(connection, [&] { return ReadLocalFile(connection, localFile); });
        }
        if (method == MHD_HTTP_METHOD_POST && !localFile.empty() && !body.empty()) {
            if (!IsOwnPageRequest(connection)) return SendEmpty(connection, MHD_HTTP_FORBIDDEN);
            return AnswerFileErrors(connection, [&] {
                WriteLocalFile(body, localFile);
                return SendEmpty(connection);
            });
        }
        return SendEmpty(connection);
    }

    // The local file routes reach any file of the user, so only this
    // server's own pages may use them: a page of another site can make the
    // web view send requests to loopback, but not with this Host and Origin,
    // and a local process that finds the port has no access cookie.
    bool IsOwnPageRequest(MHD_Connection* connection) const {
        const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
        if (!host || !IsOneOf(FHosts, host)) return false;
        const char* token =
            MHD_lookup_connection_value(connection, MHD_COOKIE_KIND, TResourceServer::AccessCookieName);
        if (!token || !IsSameSecret(token, FAccessToken)) return false;
        const char* origin = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_ORIGIN);
        return !origin || IsOneOf(FOrigins, origin);
    }

    static bool IsOneOf(const std::array<std::string, 3>& allowed, std::string_view value) {
        return std::ranges::any_of(allowed, [value](const std::string& own) {
            return base::SameText(own, value);
        });
    }

    template <class Operation>
    static MHD_Result AnswerFileErrors(MHD_Connection* connection, Operation operation) {
        try {
            return operation();
        } catch (const std::exception& error) {
            return Send(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, OwnBody(error.what()),
                        "text/plain; charset=utf-8");
        }
    }

    MHD_Result ServeArchiveFile(MHD_Connection* connection, std::string_view path) const {
        std::shared_ptr<const TBody> body = FContent->Find(path.substr(1));
        if (!body) {
            const MHD_Result queued = Send(connection, MHD_HTTP_NOT_FOUND, BorrowedBody(kNotFoundPage), "text/html");
            FOnNotFound();
            return queued;
        }
        const std::string& contentType = body->ContentType;
        return Send(connection, MHD_HTTP_OK, SourceBody(body), contentType.c_str());
    }

    static MHD_Result ReadLocalFile(MHD_Connection* connection, const std::string& path) {
        return Send(connection, MHD_HTTP_OK,
                    StreamedBody(std::make_unique<TLocalFileAnswer>(path, QueryParameter(connection, "guid"))),
                    "application/json");
    }

    static void WriteLocalFile(std::string_view body, const std::string& path) {
        const std::optional<json::Value> parsed = json::Parse(body);
        std::string text;
        if (!parsed || !json::GetText(&*parsed, "Bytes", text)) return;
        const std::string bytes = json::DecodeBase64(text);
        if (!bytes.empty()) base::WriteWholeFile(path, bytes);
    }

    std::shared_ptr<const IContentSource> FContent;
    base::TEvent<> FOnNotFound;
    std::string FAccessToken;
    std::array<std::string, 3> FHosts;
    std::array<std::string, 3> FOrigins;
    std::shared_ptr<THeaderWatch> FHeaderWatch;
};

}  // namespace

// One daemon on one loopback address: a pool of threads, each running an
// event loop over its share of the connections.
class TResourceServer::TListener {
public:
    explicit TListener(std::shared_ptr<const TRequestHandler> handler) : FHandler(std::move(handler)) {}

    // False when the address cannot be bound at that port. Otherwise returns
    // once the daemon accepts connections.
    bool Listen(bool ipv6, int port) {
        sockaddr_in ipv4Address{};
        ipv4Address.sin_family = AF_INET;
        ipv4Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ipv4Address.sin_port = htons(static_cast<uint16_t>(port));
        sockaddr_in6 ipv6Address{};
        ipv6Address.sin6_family = AF_INET6;
        ipv6Address.sin6_addr = in6addr_loopback;
        ipv6Address.sin6_port = ipv4Address.sin_port;
        const auto* address = ipv6 ? reinterpret_cast<const sockaddr*>(&ipv6Address)
                                   : reinterpret_cast<const sockaddr*>(&ipv4Address);
        // Each pool thread runs its own event loop over its share of the
        // connections, so one per core keeps every core busy without
        // switching between threads.
        const unsigned poolThreads = std::max(1u, std::thread::hardware_concurrency());
        // The daemon sets SO_REUSEADDR but not SO_REUSEPORT (not asked for),
        // so a port another socket holds fails the bind and the draw.
        FDaemon.reset(MHD_start_daemon(
            MHD_USE_EPOLL_INTERNAL_THREAD | (ipv6 ? MHD_USE_IPv6 : MHD_NO_FLAG), static_cast<uint16_t>(port), nullptr,
            nullptr, &TRequestHandler::Access, const_cast<TRequestHandler*>(FHandler.get()),
            MHD_OPTION_SOCK_ADDR, address,
            MHD_OPTION_THREAD_POOL_SIZE, poolThreads,
            MHD_OPTION_CONNECTION_LIMIT, poolThreads * kConnectionsPerThread,
            MHD_OPTION_CONNECTION_TIMEOUT, kConnectionTimeoutSeconds,
            MHD_OPTION_NOTIFY_COMPLETED, &TRequestHandler::Completed, FHandler->HeaderWatch(),
            MHD_OPTION_NOTIFY_CONNECTION, &TRequestHandler::ConnectionChanged, FHandler->HeaderWatch(),
            MHD_OPTION_UNESCAPE_CALLBACK, &Unescape, nullptr,
            MHD_OPTION_END));
        return FDaemon != nullptr;
    }

private:
    std::shared_ptr<const TRequestHandler> FHandler;
    TDaemon FDaemon;  // stopped before the handler goes
};

TResourceServer::TResourceServer(std::shared_ptr<const IContentSource> content)
    : FContent(std::move(content)), FAccessToken(NewAccessToken()) {}

TResourceServer::~TResourceServer() { Stop(); }

void TResourceServer::Start(std::mt19937& generator) {
    Stop();
    const bool ipv6 = HasIpv6Loopback();
    std::uniform_int_distribution<int> draw(0, kPortCount - 1);
    const auto headerWatch = std::make_shared<THeaderWatch>(HeaderTimeout);
    for (int attempt = 0; attempt < kPortDraws; ++attempt) {
        const int port = kFirstPort + draw(generator);
        const auto handler =
            std::make_shared<const TRequestHandler>(FContent, OnNotFound, port, FAccessToken, headerWatch);
        std::vector<std::unique_ptr<TListener>> listeners;
        const auto listen = [&](bool onIpv6) {
            return listeners.emplace_back(std::make_unique<TListener>(handler))->Listen(onIpv6, port);
        };
        // A taken IPv6 port fails the draw like a taken IPv4 one.
        if (!listen(false) || (ipv6 && !listen(true))) continue;
        FListeners = std::move(listeners);
        FPort = port;
        return;
    }
    throw std::runtime_error("The resource server found no free loopback port in " +
                             std::to_string(kPortDraws) + " random draws.");
}

void TResourceServer::Stop() { FListeners.clear(); }

}  // namespace corvane::server
