/*
 * Saves a PDF under a new name without showing a half-written file. SaveNewFile writes and syncs a
 * TTemporaryFile in the target folder, then hard-links it under the first free name that Numbered
 * yields. The temporary name is removed on success and on failure alike, while the linked file
 * keeps the data.
 */
#include "platform/gtk/print/SavedPdf.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace corvane::platform::gtk {

namespace {

[[noreturn]] void Fail(const std::string& folder, int error) {
    throw std::runtime_error("The document could not be saved in \"" + folder + "\": " + std::strerror(error));
}

// The temporary file, removed unless it was linked under its final name.
class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::string& folder) : FPath(folder + "/.corvane-print-XXXXXX") {
        // mkostemp replaces the X's in place, so it needs a writable, terminated copy.
        std::vector<char> pattern(FPath.begin(), FPath.end());
        pattern.push_back('\0');
        FDescriptor = mkostemp(pattern.data(), O_CLOEXEC);
        // Throwing here skips the destructor, so nothing is unlinked when no file was created.
        if (FDescriptor < 0) Fail(folder, errno);
        FPath = pattern.data();
    }
    ~TTemporaryFile() {
        if (FDescriptor >= 0) close(FDescriptor);
        unlink(FPath.c_str());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    // Writes everything and waits for the disk; the errno of a failure, or 0.
    int Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = write(FDescriptor, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return errno;
            // A write may take only part of the bytes; the rest goes round again.
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        // The descriptor is set to -1 before close reports, so the destructor does not close it
        // again, even when close fails.
        if (fsync(FDescriptor) != 0 || close(std::exchange(FDescriptor, -1)) != 0) return errno;
        return 0;
    }

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    int FDescriptor = -1;
};

// "Report.pdf" with 2 gives "Report (2).pdf"; number 1 leaves the name as it is.
std::string Numbered(const std::string& name, int number) {
    if (number == 1) return name;
    const std::string suffix = ".pdf";
    const std::string stem = name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : name;
    return stem + " (" + std::to_string(number) + ")" + suffix;
}

}  // namespace

std::string SavedPdfName(const std::string& caption, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    std::string name = caption;
    std::ranges::replace(name, '/', '-');
    return (name.empty() ? "" : name + " ") + stamp + ".pdf";
}

std::string SaveNewFile(const std::string& folder, const std::string& name, std::string_view bytes) {
    TTemporaryFile file(folder);
    if (const int error = file.Write(bytes)) Fail(folder, error);
    // A hard link appears whole and, unlike a rename, refuses to replace a
    // file that is already there.
    for (int number = 1;; ++number) {
        const std::string path = folder + "/" + Numbered(name, number);
        if (link(file.Path().c_str(), path.c_str()) == 0) return path;
        // Only a taken name moves on to the next number; another error, such as a missing
        // permission, would recur for every number and loop on.
        if (errno != EEXIST) Fail(folder, errno);
    }
}

}  // namespace corvane::platform::gtk
