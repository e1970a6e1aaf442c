#pragma once

#include "e2e/harness/E2eTest.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::e2e {

// A service test's page runs one async body with these names at hand:
//   M             Corvane.MessageID
//   params        CorvaneTestConfig.params
//   answerWithin  the options that bound a wait for an answer
// A failure in the body is reported as "failure"; the page always finishes.
class TServiceTest : public TE2eTest {
protected:
    void WritePageTest(std::string_view body) const;

    // Runs a short helper program to its end; what it wrote to standard
    // output, or nothing when it failed.
    std::optional<std::string> ToolOutput(const std::vector<std::string>& argv) const;
};

}  // namespace corvane::e2e
