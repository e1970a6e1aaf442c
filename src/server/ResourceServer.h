#pragma once

#include "base/Event.h"
#include "server/ContentSource.h"

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace corvane::server {

// The local HTTP server the web views load the application from. It listens on
// 127.0.0.1 and, where the machine has it, ::1 at one random port, and serves
// the application's files from its content source (the payload's archive, or
// the application's folder) plus the "localfile" read and write routes, which
// answer only requests with the access cookie. Request threads share nothing
// mutable but what the content source keeps and the header deadlines of the
// connections (see THeaderWatch).
class TResourceServer {
public:
    explicit TResourceServer(std::shared_ptr<const IContentSource> content);
    ~TResourceServer();

    TResourceServer(const TResourceServer&) = delete;
    TResourceServer& operator=(const TResourceServer&) = delete;

    // Called on a server thread after every not-found answer of the archive
    // route, possibly on several threads at once. Set it before Start.
    base::TEvent<> OnNotFound;

    // How long a client may take to send a request's headers, counted from
    // its connecting or from the previous answer on a kept-alive connection;
    // then it is disconnected. As long as an idle connection is kept, so that
    // only clients still sending are cut short. Set it before Start.
    std::chrono::milliseconds HeaderTimeout = std::chrono::seconds(60);

    // Stops a running listener, then listens on 1024 + a uniform draw below
    // 64512, drawing again while the port cannot be taken. Returns once the
    // listeners accept connections; throws std::runtime_error after a bounded
    // number of failed draws.
    void Start(std::mt19937& generator);

    // Stops listening, closes every connection, idle keep-alive ones too, and
    // waits for the server's threads. Safe when stopped.
    void Stop();

    // The port listened on; 0 before the first Start.
    int Port() const { return FPort; }

    // The name of the access cookie, and its value: 128 random bits made
    // with the server, as hex text. A secret: never logged.
    static constexpr const char* AccessCookieName = "corvane-access";
    const std::string& AccessToken() const { return FAccessToken; }

private:
    class TListener;

    std::shared_ptr<const IContentSource> FContent;
    std::string FAccessToken;
    std::vector<std::unique_ptr<TListener>> FListeners;
    int FPort = 0;
};

}  // namespace corvane::server
