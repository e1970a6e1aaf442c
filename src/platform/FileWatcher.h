#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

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

namespace detail {
inline TFileWatcherFactory& InstalledFileWatcherFactory() {
    static TFileWatcherFactory factory;  // main thread only
    return factory;
}
}  // namespace detail

// Chooses the implementation: the host installs the GIO one at start,
// a test its fake; empty (the default) means no early notices at all.
inline void SetFileWatcherFactory(TFileWatcherFactory factory) {
    detail::InstalledFileWatcherFactory() = std::move(factory);
}

// A watcher from the installed implementation, or null when there is none.
inline std::unique_ptr<IFileWatcher> CreateFileWatcher(const std::string& path, std::function<void()> onChange) {
    const TFileWatcherFactory& factory = detail::InstalledFileWatcherFactory();
    return factory ? factory(path, std::move(onChange)) : nullptr;
}

}  // namespace corvane::platform
