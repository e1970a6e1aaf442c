#include "services/system/SystemPaths.h"

#include "platform/Desktop.h"
#include "services/system/CommandLine.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace corvane::services {

namespace {

using platform::TUserDirectory;

std::string UserDirectory(TUserDirectory kind) { return platform::Desktop().UserDirectory(kind); }

const std::string& ProgramPath() { return CommandLine().front(); }

// Up to and including the last "/"; empty when the path has none.
std::string ProgramFolder() {
    const std::size_t slash = ProgramPath().rfind('/');
    return slash == std::string::npos ? std::string() : ProgramPath().substr(0, slash + 1);
}

std::string ProgramNameWithoutExtension() {
    const std::size_t slash = ProgramPath().rfind('/');
    std::string name = slash == std::string::npos ? ProgramPath() : ProgramPath().substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

std::string TempFolder() {
    for (const char* name : {"TMP", "TMPDIR", "TEMP"}) {
        if (const char* value = std::getenv(name)) return value;
    }
    return "/tmp";
}

}  // namespace

std::string JoinPath(const std::string& first, const std::string& second) {
    if (second.starts_with('/')) return second;
    return first.ends_with('/') ? first + second : first + '/' + second;
}

std::string SpecialPath(int pathType) {
    switch (pathType) {
        case 1:
            return UserDirectory(TUserDirectory::AppData);
        case 2:
            return ProgramFolder();
        case 3:
            return UserDirectory(TUserDirectory::Desktop);
        case 4:
            return UserDirectory(TUserDirectory::Documents);
        case 5:
            return UserDirectory(TUserDirectory::Downloads);
        case 6:
            return ProgramPath();
        case 7:
            return HomeFolder();
        case 8:
            return UserDirectory(TUserDirectory::Music);
        case 9:
            return JoinPath(UserDirectory(TUserDirectory::AppData), ProgramNameWithoutExtension());
        case 10:
            return UserDirectory(TUserDirectory::Pictures);
        case 11:
            return TempFolder();
        case 12:
            return UserDirectory(TUserDirectory::Videos);
        default:
            return {};
    }
}

}  // namespace corvane::services
