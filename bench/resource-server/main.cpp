// Serves a packaged file's payload with the resource server until killed, so
// that an HTTP load generator can be pointed at it. Prints the port, then the
// access cookie's value, which the local file routes ask for: this server's
// own, made for the run.
#include "package/PayloadReader.h"
#include "server/ResourceCache.h"
#include "server/ResourceServer.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <random>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: corvane-bench-server PACKAGED-FILE\n";
        return 2;
    }
    auto payload = corvane::package::ReadPayloadFromFile(argv[1]);
    if (!payload) {
        std::cerr << "corvane-bench-server: no payload in " << argv[1] << ".\n";
        return 1;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the server's threads exist, so only sigwait sees them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto bytes = std::make_shared<const std::string>(std::move(*payload));
    corvane::server::TResourceServer server(std::make_shared<const corvane::server::TResourceCache>(std::move(bytes)));
    std::mt19937 generator(std::random_device{}());
    server.Start(generator);
    std::cout << server.Port() << '\n' << server.AccessToken() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
