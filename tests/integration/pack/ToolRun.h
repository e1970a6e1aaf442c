#pragma once

#include <string>
#include <vector>

namespace corvane::pack::test {

struct TToolRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs the program with the arguments and collects its exit code and output.
TToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace corvane::pack::test
