/*
 * Describes the Linux system to the page as a JSON object. The parameterless OsVersionAnswer reads
 * the os-release text and the uname machine name, then hands both to the overload that does the
 * parsing, which touches no files and so gives the same answer for the same two texts. Missing or
 * unreadable input leads to defaults or a left-out member, not to an error.
 */
#include "services/system/SystemVersion.h"

#include "bridge/Protocol.h"

#include <sys/utsname.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace corvane::services {

namespace {

// A value as os-release writes it: bare, or in single or double quotes, where
// a backslash inside double quotes takes the next character literally.
std::string Unquote(std::string_view value) {
    // The size check keeps a lone quote character from being taken as both the opening and the
    // closing one.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return std::string(value);
    const char quote = value.front();
    value = value.substr(1, value.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays in the text.
        if (quote == '"' && value[i] == '\\' && i + 1 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

// The value of KEY=value in an os-release text; nothing when the key is missing.
std::optional<std::string> Field(std::string_view osRelease, std::string_view key) {
    std::istringstream lines{std::string(osRelease)};
    std::string line;
    while (std::getline(lines, line)) {
        // Testing for "=" right after the key keeps VERSION from matching a VERSION_ID line; the
        // size test makes that index valid.
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=')
            return Unquote(std::string_view(line).substr(key.size() + 1));
    }
    return std::nullopt;
}

// Leading digits as a number; 0 when there are none.
std::int64_t LeadingNumber(std::string_view text) {
    std::int64_t number = 0;
    // from_chars leaves number untouched when it fails, so text without digits and a value too
    // large for 64 bits both give 0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

std::optional<int> ArchitectureCode(std::string_view machine) {
    if (machine == "x86_64" || machine == "amd64") return bridge::OA_X64;
    if (machine == "aarch64" || machine == "arm64") return bridge::OA_ARM64;
    // Matches i386 to i686. The general "arm" test has to stay below the ARM64 line, because
    // "arm64" begins with "arm" too.
    if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return bridge::OA_X86;
    if (machine.starts_with("arm")) return bridge::OA_ARM32;
    return std::nullopt;
}

}  // namespace

json::Value OsVersionAnswer(std::string_view osRelease, std::string_view machine) {
    std::string name = Field(osRelease, "NAME").value_or("");
    if (name.empty()) name = "Linux";

    // VERSION_ID "22.04" gives 22, 4 and 0: missing or non-numeric parts count 0.
    std::int64_t version[3] = {0, 0, 0};
    const std::string versionId = Field(osRelease, "VERSION_ID").value_or("");
    std::string_view numbers = versionId;
    for (std::int64_t& part : version) {
        // Without a further dot the part takes all that is left, and the emptied view makes the
        // remaining parts 0: "12" gives 12, 0, 0.
        const std::size_t dot = numbers.find('.');
        part = LeadingNumber(numbers.substr(0, dot));
        numbers = dot == std::string_view::npos ? std::string_view() : numbers.substr(dot + 1);
    }

    const std::string buildId = Field(osRelease, "BUILD_ID").value_or("");
    // LeadingNumber alone would turn a build such as "22A" into 22; the digit check reports it as
    // 0 instead.
    const bool numericBuild =
        !buildId.empty() && buildId.find_first_not_of("0123456789") == std::string::npos;

    json::Value answer = json::Value::MakeObject();
    answer.add("Name", json::Value::String(name));
    answer.add("ToString", json::Value::String(name + " (Version " + std::to_string(version[0]) + "." +
                                               std::to_string(version[1]) + "." + std::to_string(version[2]) +
                                               ")"));
    answer.add("Platform", json::Value::Number(bridge::OP_LINUX));
    if (const std::optional<int> architecture = ArchitectureCode(machine))
        answer.add("Architecture", json::Value::Number(*architecture));
    answer.add("Build", json::Value::Number(numericBuild ? LeadingNumber(buildId) : 0));
    answer.add("Major", json::Value::Number(version[0]));
    answer.add("Minor", json::Value::Number(version[1]));
    return answer;
}

json::Value OsVersionAnswer() {
    std::string osRelease;
    // The first file that opens ends the search, even if it turns out to be empty.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        if (!file) continue;
        std::ostringstream text;
        text << file.rdbuf();
        osRelease = text.str();
        break;
    }
    // Zeroed first, so a failing uname leaves an empty machine name and the answer goes without
    // "Architecture".
    utsname system{};
    uname(&system);
    return OsVersionAnswer(osRelease, system.machine);
}

}  // namespace corvane::services
