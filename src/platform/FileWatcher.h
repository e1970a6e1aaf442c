#pragma once

#include <functional>
#include <memory>
#include <string>

namespace corvane::platform {

// Early notice that the entry at one path may have changed, so that a poller
// can look again at once instead of on its next tick. Notices come on the main
// thread once a change has settled (a write closed, an entry created, deleted,
// renamed or given new times), not for each write in progress, and may come
// for changes the poller does not count. Watching lasts as long as the object.
class IFileWatcher {
public:
    virtual ~IFileWatcher() = default;
};

using TFileWatcherFactory =
    std::function<std::unique_ptr<IFileWatcher>(const std::string& path, std::function<void()> onChange)>;

// A watcher from the factory installed with the platform (platform/Platform.h):
// the GIO one in the host, a fake in tests. Null when none is installed, which
// means no early notices at all.
std::unique_ptr<IFileWatcher> CreateFileWatcher(const std::string& path, std::function<void()> onChange);

// As above for a whole folder: notices for settled changes of any entry in it
// or in the folders below it, folders made later included. Hidden entries
// (names starting with ".": editors' swap files, version control) are left
// out. Null when none is installed or the folder cannot be watched.
std::unique_ptr<IFileWatcher> CreateFolderWatcher(const std::string& path, std::function<void()> onChange);

}  // namespace corvane::platform
