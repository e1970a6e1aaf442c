/*
 * Turns a page's numeric path type into a folder or file path. SpecialPath picks among three
 * sources: the platform's desktop layer for user directories, the first command-line entry for the
 * program's own folder and name, and the environment for the home and temp folders. No result is
 * stored here, so each call asks the source again.
 */
#include "services/system/SystemPaths.h"

#include "bridge/Protocol.h"
#include "platform/Desktop.h"
#include "services/system/CommandLine.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace corvane::services {

namespace {

using platform::TUserDirectory;

std::string UserDirectory(TUserDirectory kind) { return platform::Desktop().UserDirectory(kind); }

// The command line must hold at least one entry, since front() on an empty list is undefined.
const std::string& ProgramPath() { return CommandLine().front(); }

// Up to and including the last "/"; empty when the path has none.
std::string ProgramFolder() {
    const std::size_t slash = ProgramPath().rfind('/');
    return slash == std::string::npos ? std::string() : ProgramPath().substr(0, slash + 1);
}

std::string ProgramNameWithoutExtension() {
    const std::size_t slash = ProgramPath().rfind('/');
    std::string name = slash == std::string::npos ? ProgramPath() : ProgramPath().substr(slash + 1);
    // The last dot cuts the name: "app.v2.bin" gives "app.v2", and a name without a dot stays
    // whole.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, and the user database then supplies the folder.
    if (home && *home) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

std::string TempFolder() {
    // The order decides: TMP wins over TMPDIR, and TMPDIR over TEMP.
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
        case bridge::NP_APPDATA:
            return UserDirectory(TUserDirectory::AppData);
        case bridge::NP_APPPATH:
            return ProgramFolder();
        case bridge::NP_DESKTOP:
            return UserDirectory(TUserDirectory::Desktop);
        case bridge::NP_DOCUMENTS:
            return UserDirectory(TUserDirectory::Documents);
        case bridge::NP_DOWNLOADS:
            return UserDirectory(TUserDirectory::Downloads);
        case bridge::NP_EXE:
            return ProgramPath();
        case bridge::NP_HOME:
            return HomeFolder();
        case bridge::NP_MUSIC:
            return UserDirectory(TUserDirectory::Music);
        case bridge::NP_USERDATA:
            // With an AppData folder of /data and a program at /opt/tool.bin this gives
            // /data/tool.
            return JoinPath(UserDirectory(TUserDirectory::AppData), ProgramNameWithoutExtension());
        case bridge::NP_PICTURES:
            return UserDirectory(TUserDirectory::Pictures);
        case bridge::NP_TEMP:
            return TempFolder();
        case bridge::NP_VIDEOS:
            return UserDirectory(TUserDirectory::Videos);
        default:
            return {};
    }
}

}  // namespace corvane::services
