// Shell commands (272) and the temporary folder (264) as the page meets them.

#include "e2e/services/ServiceTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace corvane::e2e {
namespace {

using TShellTest = TServiceTest;

TEST_F(TShellTest, CommandRunsInAWorkDirWithSpacesAndAnswersItsLines) {
    const auto workDir = WorkDir() / "a folder with spaces";
    std::filesystem::create_directory(workDir);
    SetParam("workDir", json::Value::String(workDir.string()));
    WritePageTest(R"js(
  const results = [];
  for (const command of ["printf 'a\\nb'", "pwd"]) {
    const answer = await Corvane.requestAny(M.NM_SHELL_EXECUTE, { Command: command, WorkDir: params.workDir }, answerWithin);
    results.push(answer.Result);
  }
  await report("printf", results[0]);
  await report("pwd", results[1]);
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    // The last line gains the line feed that printf left out.
    EXPECT_EQ(run.Result("printf"), json::Value::String("a\nb\n")) << run.Describe();
    EXPECT_EQ(run.Result("pwd"), json::Value::String(workDir.string() + "\n")) << run.Describe();
}

TEST_F(TShellTest, TemporaryFolderIsTmpdirWhenTmpIsUnset) {
    const std::string tmpdir = (WorkDir() / "temporary files").string();
    // The web view's own processes may use it too.
    std::filesystem::create_directory(tmpdir);
    SetEnvironment("TMP", std::nullopt);
    SetEnvironment("TMPDIR", tmpdir);
    WritePageTest(R"js(
  const answer = await Corvane.requestAny(M.NM_GETPATH, { PathType: Corvane.PathType.NP_TEMP }, answerWithin);
  await report("path", answer.Path);
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.Result("path"), json::Value::String(tmpdir)) << run.Describe();
}

}  // namespace
}  // namespace corvane::e2e
