#pragma once

#include "package/ResourceEntries.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::package {

// An application's files read straight from its folder, as they will be
// packed. Entries are looked up as in the archive: ASCII letters compare
// without regard to case (an exact name wins). Nothing outside the folder is
// ever read: names with empty, "." or ".." parts find nothing, and neither do
// symbolic links that lead out of it. Stateless after construction, so safe
// from any thread.
class TResourceFolder final : public IResourceEntries {
public:
    // Throws std::runtime_error when `folder` is not a folder.
    explicit TResourceFolder(const std::filesystem::path& folder);

    std::optional<std::string> Read(std::string_view name) const override;
    bool Contains(std::string_view name) const override;

    // The folder with every link resolved.
    const std::filesystem::path& Root() const { return FRoot; }

private:
    // The real path of the regular file the name finds inside the folder.
    std::optional<std::filesystem::path> Locate(std::string_view name) const;

    std::filesystem::path FRoot;
};

}  // namespace corvane::package
