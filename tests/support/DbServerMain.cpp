// Runs one test database server for scripts (the benchmarks): prints how to
// reach it as one JSON line, then keeps it until standard input closes.
#include "support/DbServer.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: corvane-db-server PG|MySQL|FB\n";
        return 2;
    }
    try {
        const auto& server = corvane::test::TDbServer::Shared(argv[1]);
        std::cout << R"({"Port": )" << server.Port() << R"(, "Database": ")" << server.Target() << R"(", "User": ")"
                  << corvane::test::TDbServer::User() << R"(", "Password": ")" << corvane::test::TDbServer::Password()
                  << "\"}" << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
        }
    } catch (const std::exception& error) {
        std::cerr << "corvane-db-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
