#pragma once

#include <string>
#include <vector>

namespace corvane::services {

// The process's command line, argument 0 (the program path) first, as main
// received it; one empty argument until main sets it. Main thread only.
void SetCommandLine(std::vector<std::string> argv);
const std::vector<std::string>& CommandLine();

}  // namespace corvane::services
