#pragma once

#include "platform/FileWatcher.h"

namespace corvane::platform::gtk {

// The GIO implementation (inotify on Linux). Null when the path cannot be watched.
std::unique_ptr<IFileWatcher> CreateGioFileWatcher(const std::string& path, std::function<void()> onChange);

}  // namespace corvane::platform::gtk
