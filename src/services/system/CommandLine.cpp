/*
 * Holds the process's arguments in one static vector, replaced whole by SetCommandLine and kept
 * non-empty, so argument 0 can be read without a check.
 */
#include "services/system/CommandLine.h"

namespace corvane::services {

namespace {
std::vector<std::string>& Arguments() {
    static std::vector<std::string> arguments(1);
    return arguments;
}
}  // namespace

void SetCommandLine(std::vector<std::string> argv) {
    if (argv.empty()) argv.emplace_back();
    Arguments() = std::move(argv);
}

const std::vector<std::string>& CommandLine() { return Arguments(); }

}  // namespace corvane::services
