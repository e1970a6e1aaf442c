#pragma once

#include "platform/FileWatcher.h"

namespace corvane::platform::gtk {

// The GIO implementation of a folder watcher: one directory monitor for the
// folder and one for each folder below it. Null when the folder cannot be watched.
std::unique_ptr<IFileWatcher> CreateGioFolderWatcher(const std::string& path, std::function<void()> onChange);

}  // namespace corvane::platform::gtk
