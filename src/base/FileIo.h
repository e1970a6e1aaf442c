#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::base {

// The path exists and, symbolic links followed, is not a directory.
bool IsExistingFile(const std::string& path);

// Writes all of `bytes` to `fd`, going on after interruptions. False, with
// errno set, when the file takes no more.
bool WriteAll(int fd, std::string_view bytes);

// A regular file open for reading. It is opened without blocking, so that a
// pipe with no writer cannot hang the open, and anything but a regular file is
// refused, since a pipe or a device may never end. Throws std::system_error
// naming the file, here and when a read fails.
class TReadableFile {
public:
    explicit TReadableFile(const std::string& path);
    ~TReadableFile();
    TReadableFile(const TReadableFile&) = delete;
    TReadableFile& operator=(const TReadableFile&) = delete;

    const std::string& Path() const { return FPath; }

    // The size when opened; 0 for files that tell none, as those under /proc.
    std::uint64_t SizeAtOpening() const { return FSizeAtOpening; }

    // Up to `size` bytes from `offset`; fewer only where the file ends.
    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t size) const;

    // Everything from the start to the end, however long the file has grown.
    std::string ReadAll() const;

private:
    std::string FPath;
    int FFd;
    std::uint64_t FSizeAtOpening = 0;
};

// The whole file's bytes. Throws std::system_error naming the file.
std::string ReadWholeFile(const std::string& path);

// Creates the file or replaces its whole content with `bytes`. The new content
// goes to a file beside it that is renamed over it, so readers see the old or
// the new content, never a mix; a replaced file keeps its permission bits, and
// a symbolic link keeps pointing to the file it named. Where a rename would
// change more than the content (further hard links, another owner or group, a
// file we may not write, a dangling link) or cannot happen (a folder that
// takes no new files), the file is written in place instead. The folder must
// exist. Throws std::runtime_error naming the file.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace corvane::base
