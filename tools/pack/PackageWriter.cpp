/*
 * Joins host and archive into one executable image, reads whole files and writes executables
 * atomically. WriteExecutable drives TTempFile through create, write and commit; if a step throws,
 * the destructor removes the temporary file and the target stays as it was.
 */
#include "PackageWriter.h"

#include "package/PayloadReader.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::pack {

namespace fs = std::filesystem;

namespace {

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Removes the temporary file unless it was renamed into place.
class TTempFile {
public:
    explicit TTempFile(const fs::path& beside) {
        // The temporary file shares the target's folder because rename cannot cross file systems.
        // A target "app" gives a name like "./.app.XXXXXX", whose X characters mkstemp fills in.
        const fs::path dir = beside.has_parent_path() ? beside.parent_path() : fs::path(".");
        FPath = (dir / ("." + beside.filename().string() + ".XXXXXX")).string();
        FDescriptor = mkstemp(FPath.data());
        if (FDescriptor < 0) {
            throw SystemError("Cannot create a temporary file beside " + beside.string());
        }
    }
    ~TTempFile() {
        if (FDescriptor >= 0) {
            close(FDescriptor);
        }
        if (!FRenamed) {
            unlink(FPath.c_str());
        }
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = write(FDescriptor, bytes.data(), bytes.size());
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written < 0) {
                throw SystemError("Cannot write " + FPath);
            }
            // One write may take only part of the bytes; the loop goes on with the rest.
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    // Sets the mode, flushes to disk and moves the file to `target`.
    void Commit(mode_t mode, const fs::path& target) {
        // Data reaches the disk before the rename, so a crash should not leave the target's name
        // on a half-written file.
        if (fchmod(FDescriptor, mode) != 0 || fsync(FDescriptor) != 0) {
            throw SystemError("Cannot finish " + FPath);
        }
        const int descriptor = FDescriptor;
        // Cleared before close, because a descriptor must not be closed again after a failed
        // close; the destructor sees -1 and leaves it alone.
        FDescriptor = -1;
        if (close(descriptor) != 0) {
            throw SystemError("Cannot finish " + FPath);
        }
        if (std::rename(FPath.c_str(), target.c_str()) != 0) {
            throw SystemError("Cannot write " + target.string());
        }
        FRenamed = true;
    }

private:
    std::string FPath;
    int FDescriptor = -1;
    bool FRenamed = false;
};

// Shifting makes the order independent of the machine: 258, or 0x0102, is written as 02 01 and six
// zero bytes.
void AppendInt64LE(std::string& out, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
}

}  // namespace

std::string BuildPackage(std::string_view host, std::string_view archive) {
    const std::string_view marker = package::PayloadMarker();
    std::string package;
    package.reserve(host.size() + marker.size() + 8 + archive.size());
    package.append(host);
    package.append(marker);
    AppendInt64LE(package, static_cast<std::int64_t>(archive.size()));
    package.append(archive);
    return package;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!fs::is_regular_file(file) || !in) {
        throw std::runtime_error("Cannot read " + file.string() + ".");
    }
    // An empty file inserts nothing and fails only the target stream.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only the source stream is tested, since the target stream also fails for an empty file,
    // which is valid and gives an empty string.
    if (in.bad()) {
        throw std::runtime_error("Cannot read " + file.string() + ".");
    }
    return std::move(bytes).str();
}

void WriteExecutable(const fs::path& out, std::string_view bytes) {
    TTempFile temp(out);
    temp.Write(bytes);
    temp.Commit(0755, out);
}

}  // namespace corvane::pack
