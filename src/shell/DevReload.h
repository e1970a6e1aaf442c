#pragma once

#include "platform/Application.h"
#include "platform/FileWatcher.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace corvane::shell {

// While an application runs from its folder: reloads the page of every open
// window when a file in the folder changes. Changes that come within
// ReloadDelay of the first are taken in by the same reload, so saving
// several files, or one file in several steps, reloads once. Main thread only.
class TDevReload {
public:
    static constexpr std::chrono::milliseconds ReloadDelay{200};

    // Without a folder watcher (none installed, or the folder cannot be
    // watched) nothing ever reloads.
    explicit TDevReload(const std::string& folder);
    ~TDevReload();

    TDevReload(const TDevReload&) = delete;
    TDevReload& operator=(const TDevReload&) = delete;

    bool Watching() const { return FWatcher != nullptr; }

private:
    void Changed();
    void ReloadPages();

    std::unique_ptr<platform::IFileWatcher> FWatcher;
    std::optional<platform::TTimerId> FTimer;
};

}  // namespace corvane::shell
