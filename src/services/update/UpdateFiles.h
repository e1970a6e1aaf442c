#pragma once

#include <string>
#include <string_view>
#include <vector>

// Files the updater writes into shared folders such as /tmp. None of them
// follows a symbolic link, so another local user cannot redirect a download,
// the log or a backup. Each throws std::runtime_error naming the path.
namespace corvane::services {

// Creates `path` anew: an old regular file of ours there is removed first;
// anything else there (a link, a folder, another user's file) is a failure.
void ReplaceOwnFile(const std::string& path, std::string_view bytes);

// Creates `path`, which must not exist yet, with `bytes`.
void WriteNewFile(const std::string& path, std::string_view bytes);

// Appends to the file, creating it and its folder when missing. A failure is
// ignored: the log never stops an update.
void AppendToOwnFile(const std::string& path, std::string_view bytes) noexcept;

// Removes a regular file or link; nothing when it is not there.
void RemoveOwnFile(const std::string& path) noexcept;

// Moves a file or folder to `target`, replacing a file or folder of ours
// there, also across file systems.
void MoveIntoOwnPlace(const std::string& source, const std::string& target);

// A private folder beside an install's destination (so moves stay on one
// file system) with a part for the new files and one for the replaced ones;
// removed with its contents at the end of its scope.
class TStagingFolder {
public:
    explicit TStagingFolder(const std::string& destination);
    ~TStagingFolder();
    TStagingFolder(const TStagingFolder&) = delete;
    TStagingFolder& operator=(const TStagingFolder&) = delete;

    std::string NewFiles() const { return FPath + "/new"; }
    std::string KeptFiles() const { return FPath + "/kept"; }

private:
    std::string FPath;
};

// The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs, else
// `home` + "/Documents".
std::string DocumentsFolder(const std::string& home);

// Makes `executable` readable and executable by all and writable by its owner,
// then starts it with `arguments` in a session of its own, without a shell and
// without waiting. Throws std::runtime_error when it cannot start.
void StartDetached(const std::string& executable, const std::vector<std::string>& arguments);

}  // namespace corvane::services
