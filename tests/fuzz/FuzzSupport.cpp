/*
 * Puts fuzz input on disk for code that is given a path. The process id in the folder name keeps
 * fuzzers running side by side apart.
 */
#include "fuzz/FuzzSupport.h"

#include "base/FileIo.h"

#include <unistd.h>

#include <filesystem>

namespace corvane::fuzz {

namespace {

// Removed when the fuzzer exits.
struct TScratchFolder {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("corvane-fuzz-" + std::to_string(::getpid()));
    TScratchFolder() { std::filesystem::create_directories(Path); }
    ~TScratchFolder() {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

}  // namespace

std::string ScratchFile(std::string_view name, std::string_view bytes) {
    static const TScratchFolder folder;
    const std::string path = (folder.Path / name).string();
    base::WriteWholeFile(path, bytes);
    return path;
}

}  // namespace corvane::fuzz
