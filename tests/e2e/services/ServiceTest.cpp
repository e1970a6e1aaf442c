/*
 * Wraps a test's script body in an async function between a prelude of shared constants and a
 * runner that reports a thrown error and then finishes, and runs helper programs in the test's
 * work folder under a fixed time limit.
 */
#include "e2e/services/ServiceTest.h"

#include <chrono>

namespace corvane::e2e {

namespace {

using namespace std::chrono_literals;
constexpr auto ToolLimit = 20s;

const char* const PagePrelude = R"js(
const M = Corvane.MessageID;
const params = CorvaneTestConfig.params;
const answerWithin = { timeoutMs: 20000 };
)js";

const char* const PageRun = R"js(
(async () => {
  try {
    await pageTest();
  } catch (error) {
    await report("failure", String(error));
  }
  await reportDone();
})();
)js";

}  // namespace

void TServiceTest::WritePageTest(std::string_view body) const {
    WriteScriptApp(std::string(PagePrelude) + "async function pageTest() {" + std::string(body) + "}\n" + PageRun);
}

std::optional<std::string> TServiceTest::ToolOutput(const std::vector<std::string>& argv) const {
    return e2e::ToolOutput(argv, WorkDir(), ToolLimit);
}

}  // namespace corvane::e2e
