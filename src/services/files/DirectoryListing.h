#pragma once

#include <string>
#include <vector>

namespace corvane::services {

// The entries of `directory` that are not directories (symbolic links
// followed; hidden names included), not descending, in the order the file
// system yields them, each as `directory` joined to its name by one "/".
// Throws std::filesystem::filesystem_error when the folder cannot be listed.
std::vector<std::string> ListFiles(const std::string& directory);

}  // namespace corvane::services
