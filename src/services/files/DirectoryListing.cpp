#include "services/files/DirectoryListing.h"

#include <filesystem>
#include <system_error>

namespace corvane::services {

std::vector<std::string> ListFiles(const std::string& directory) {
    const std::string prefix = directory.ends_with('/') ? directory : directory + "/";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::error_code error;  // an entry that vanished or a dangling link counts as a file
        if (!entry.is_directory(error)) files.push_back(prefix + entry.path().filename().string());
    }
    return files;
}

}  // namespace corvane::services
