#include "base/AtomicFile.h"

#include "base/FileIo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace corvane::base {

namespace {

std::runtime_error Failure(const std::string& path, int error) {
    return std::runtime_error("Cannot write the file \"" + path + "\": " + std::strerror(error));
}

// The rename itself reaches the disk only with its folder.
void SyncFolder(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string SiblingPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

// A writer killed between creating its file and renaming it left the file
// behind; one whose process is gone will never finish it. Files of a live
// process, or of another name, are not ours to touch.
void RemoveAbandonedSiblings(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::string prefix = SiblingPrefix(target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        pid_t pid = 0;
        const auto [end, parsed] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (parsed != std::errc() || pid <= 0 || *end != '-') continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove(entry.path(), error);
    }
}

// Writers killed before this process began left their files already, so one
// sweep per name is enough; a listing at every write would make writes into a
// large folder slow.
bool FirstWriteOf(const std::filesystem::path& target) {
    static std::mutex mutex;
    static std::unordered_set<std::string> swept;
    const std::lock_guard lock(mutex);
    return swept.insert(target.string()).second;
}

}  // namespace

int CreateSiblingFile(const std::filesystem::path& target, std::string& siblingName) {
    static unsigned counter = 0;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::string prefix = SiblingPrefix(target) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        siblingName = (folder / (prefix + std::to_string(counter++) + ".tmp")).string();
        const int fd = ::open(siblingName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::filesystem::path target(path);
    std::string temporary;
    const int fd = CreateSiblingFile(target, temporary);
    if (fd < 0) throw Failure(path, errno);

    struct stat existing {};
    const bool keepMode = ::stat(path.c_str(), &existing) == 0;
    bool written =
        WriteAll(fd, bytes) && (!keepMode || ::fchmod(fd, existing.st_mode & 07777) == 0) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        throw Failure(path, error);
    }
    SyncFolder(target);
    if (FirstWriteOf(target)) RemoveAbandonedSiblings(target);
}

}  // namespace corvane::base
