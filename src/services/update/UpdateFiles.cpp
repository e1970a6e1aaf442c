/*
 * Provides the file operations of the updater: creating, replacing, appending and moving files, a
 * temporary staging folder, the lookup of the documents folder, and starting a program. Replacing
 * and moving first ask IsOursOrAbsent about the target, while creation relies on the flags given
 * to open. Failures are thrown with the path and the system's reason, except in the noexcept
 * functions, which drop them.
 */
#include "services/update/UpdateFiles.h"

#include "base/AsciiCase.h"
#include "base/FileIo.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace corvane::services {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw std::runtime_error(what + " \"" + path + "\": " + std::strerror(error));
}

// Closes fd on failure, so callers must not close it again; on success it stays open.
void WriteAll(int fd, const std::string& path, std::string_view bytes) {
    if (base::WriteAll(fd, bytes)) return;
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    Fail("cannot write", path, error);
}

// Whether `path` is absent, or an entry we may replace: a regular file or
// (when allowed) a real folder, owned by us.
bool IsOursOrAbsent(const std::string& path, bool folderAllowed) {
    struct stat status;
    // lstat does not follow links, so a link is never accepted. Errors other than a missing entry,
    // such as a denied parent folder, count as not ours.
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
    if (status.st_uid != ::geteuid()) return false;
    return S_ISREG(status.st_mode) || (folderAllowed && S_ISDIR(status.st_mode));
}

}  // namespace

void WriteNewFile(const std::string& path, std::string_view bytes) {
    // O_EXCL makes open fail when anything exists at the path, even a dangling link. The mode 0644
    // is still reduced by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot create", path, errno);
    WriteAll(fd, path, bytes);
    // Some file systems report a failed write only at close, so its result counts as well.
    if (::close(fd) != 0) Fail("cannot write", path, errno);
}

void ReplaceOwnFile(const std::string& path, std::string_view bytes) {
    if (!IsOursOrAbsent(path, false)) throw std::runtime_error("\"" + path + "\" is not a file of ours to replace");
    // The old file goes before the new one is written, so a later failure leaves neither. A file
    // that vanished since the check is no error.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail("cannot replace", path, errno);
    try {
        WriteNewFile(path, bytes);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
}

void AppendToOwnFile(const std::string& path, std::string_view bytes) noexcept {
    std::error_code ignored;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ignored);
    // A new file is readable by its owner only, and a link as the last part of the path is
    // refused.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    try {
        WriteAll(fd, path, bytes);
        ::close(fd);
    } catch (...) {
    }
}

void RemoveOwnFile(const std::string& path) noexcept { ::unlink(path.c_str()); }

void MoveIntoOwnPlace(const std::string& source, const std::string& target) {
    if (!IsOursOrAbsent(target, true)) throw std::runtime_error("\"" + target + "\" is not ours to replace");
    // rename cannot put a folder over a non-empty one, or a file over a folder, so the target is
    // cleared first and is gone even if the move then fails.
    fs::remove_all(target);
    std::error_code error;
    fs::rename(source, target, error);
    if (!error) return;
    if (error != std::errc::cross_device_link) throw fs::filesystem_error("cannot move", source, target, error);
    // rename works only within one file system; across two, the tree is copied with links kept as
    // links, and the source is removed only after the copy succeeded.
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove_all(source);
}

TStagingFolder::TStagingFolder(const std::string& destination) {
    // Created inside the destination so that later renames stay on one file system. mkdtemp
    // overwrites the six X characters in place.
    std::string pattern = destination + "/.corvane-update-XXXXXX";
    if (!::mkdtemp(pattern.data())) Fail("cannot create a folder in", destination, errno);
    FPath = pattern;
    std::error_code error;
    fs::create_directory(NewFiles(), error);
    if (!error) fs::create_directory(KeptFiles(), error);
    if (error) {
        // The destructor does not run when a constructor throws, so the folder is removed here.
        fs::remove_all(FPath, error);
        throw std::runtime_error("cannot prepare the install in \"" + destination + "\"");
    }
}

TStagingFolder::~TStagingFolder() {
    std::error_code ignored;
    // Takes kept files with it, so a TPlacement that keeps its files here has to end first, or its
    // Rollback finds nothing to restore.
    fs::remove_all(FPath, ignored);
}

std::string DocumentsFolder(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string dirs = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::string text;
    try {
        text = base::ReadWholeFile(dirs);
    } catch (const std::exception&) {
    }
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
    const std::size_t at = text.find(key);
    if (at != std::string::npos) {
        const std::size_t start = at + key.size();
        const std::size_t end = text.find('"', start);
        std::string value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "$HOME" has 5 characters: with home "/home/u", the value "$HOME/Docs" becomes
        // "/home/u/Docs". A value that is still not absolute falls through to the default, as does
        // an unreadable file.
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        if (value.starts_with('/')) return value;
    }
    return home + "/Documents";
}

void StartDetached(const std::string& executable, const std::vector<std::string>& arguments) {
    // Extracted files carry no executable bit.
    if (::chmod(executable.c_str(), 0755) != 0) Fail("cannot make executable", executable, errno);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the arguments by this null. The pointers borrow from the
    // caller's strings, which outlive the call.
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own detaches the child from this process's terminal and process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int error = ::posix_spawn(&child, executable.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns its error code instead of setting errno.
    if (error != 0) Fail("cannot start", executable, error);
}

}  // namespace corvane::services
