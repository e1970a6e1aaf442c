/*
 * Runs a program through the shell and waits for it to end. popen hands back only one stream, so
 * standard output comes through the pipe while standard error goes to a temporary file that is
 * read afterwards. That file is named by process id alone, so calls within one process must follow
 * one another.
 */
#include "ToolRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::pack::test {

namespace {

// Inside single quotes the shell leaves everything but the quote itself alone, so each quote
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'. An empty
// argument becomes '' and is not lost.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

TToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments) {
    const auto errFile = std::filesystem::temp_directory_path() /
                         ("corvane-pack-stderr-" + std::to_string(getpid()));
    std::string command = ShellQuoted(program);
    for (const auto& argument : arguments) {
        command += " " + ShellQuoted(argument);
    }
    command += " 2>" + ShellQuoted(errFile.string());

    TToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    for (std::size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.Out.append(buffer, count);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself. A shell that did not exit normally
    // gives -1, and a program the shell cannot find gives 127.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ostringstream err;
    err << std::ifstream(errFile).rdbuf();
    run.Err = err.str();
    std::filesystem::remove(errFile);
    return run;
}

}  // namespace corvane::pack::test
