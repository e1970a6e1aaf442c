#include "base/FileIo.h"

#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace corvane::base {

namespace {

[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error = errno) {
    throw std::system_error(error, std::generic_category(), std::string(what) + " the file \"" + path + "\"");
}

void WriteInPlace(const std::string& path, std::string_view bytes) {
    // Opened without blocking, so that a pipe nobody reads fails at once
    // instead of hanging; the writes then wait as usual.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) ThrowFileError("Cannot write", path);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!WriteAll(fd, bytes)) {
        const int error = errno;
        ::close(fd);
        ThrowFileError("Cannot write", path, error);
    }
    if (::close(fd) != 0) ThrowFileError("Cannot write", path);
}

// A file renamed into the folder needs the right to add names there.
bool FolderTakesNewFiles(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// A rename gives the name a new file of ours: that loses further hard links,
// another owner or group, would overwrite a file we may not write, and would
// put a file in place of a device or pipe.
bool RenameKeeps(const std::string& path, const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid() &&
           status.st_gid == ::getegid() && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool IsExistingFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

TReadableFile::TReadableFile(const std::string& path)
    : FPath(path), FFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    if (FFd < 0) ThrowFileError("Cannot read", path);
    struct stat status {};
    if (::fstat(FFd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(FFd);
        throw std::system_error(error, std::generic_category(),
                                "Cannot read the file \"" + path + "\", which is not a regular file");
    }
    FSizeAtOpening = static_cast<std::uint64_t>(status.st_size);
}

TReadableFile::~TReadableFile() { ::close(FFd); }

std::size_t TReadableFile::ReadAt(std::uint64_t offset, char* out, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::pread(FFd, out + done, size - done, static_cast<off_t>(offset + done));
        if (count == 0) break;
        if (count > 0) {
            done += static_cast<std::size_t>(count);
        } else if (errno != EINTR) {
            ThrowFileError("Cannot read", FPath);
        }
    }
    return done;
}

std::string TReadableFile::ReadAll() const {
    // Read straight into the string, sized at once. Once it is full, a buffer
    // on the stack finds the end, or more of a file that grew meanwhile or has
    // no size (as files under /proc).
    std::string bytes(static_cast<std::size_t>(FSizeAtOpening), '\0');
    std::size_t size = ReadAt(0, bytes.data(), bytes.size());
    char more[65536];
    while (size == bytes.size()) {
        const std::size_t count = ReadAt(size, more, sizeof more);
        if (count == 0) break;
        bytes.append(more, count);
        size += count;
    }
    bytes.resize(size);
    return bytes;
}

std::string ReadWholeFile(const std::string& path) { return TReadableFile(path).ReadAll(); }

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        // Replace the file a symbolic link names, so that the link stays.
        const std::filesystem::path target = std::filesystem::canonical(path);
        if (!RenameKeeps(path, status) || !FolderTakesNewFiles(target)) return WriteInPlace(path, bytes);
        return WriteFileAtomically(target.string(), bytes);
    }
    // A dangling link: writing through it creates the file it names.
    if (::lstat(path.c_str(), &status) == 0 || !FolderTakesNewFiles(path)) return WriteInPlace(path, bytes);
    WriteFileAtomically(path, bytes);
}

}  // namespace corvane::base
