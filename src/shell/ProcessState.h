#pragma once

#include "package/Manifest.h"
#include "package/ResourceEntries.h"
#include "shell/AboutBoxes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace corvane::shell {

class TCustomNativeForm;

// What start-up produces and the rest of the shell reads. Start-up fills it on
// the main thread before the first window exists; afterwards the payload bytes,
// the manifest and the port are only read, from any thread. The archive, the
// generator and the window list belong to the main thread.
struct TProcessState {
    // The folder the application runs from unpacked (the "--dev" switch);
    // empty for a packed application.
    std::string DevFolder;
    // The immutable archive bytes; the resource server's threads share them.
    // Null when the application runs from its folder.
    std::shared_ptr<const std::string> Payload;
    // The application's files: the payload's archive, or its folder.
    std::unique_ptr<package::IResourceEntries> Archive;
    package::TManifest Manifest;
    std::int32_t ServerPort = 0;
    // The resource server's pages load from here: the main window's page from
    // 127.0.0.1, further windows' pages from localhost.
    std::string MainPageOrigin() const { return "http://127.0.0.1:" + std::to_string(ServerPort); }
    std::string FurtherPageOrigin() const { return "http://localhost:" + std::to_string(ServerPort); }
    std::mt19937 Random{static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count())};
    // The open host windows in the order they opened; not owned.
    std::vector<TCustomNativeForm*> Windows;
    // Whether "-showDebug" was on the command line.
    bool ShowDebugSwitch = false;
    // Whether "--safe-graphics" was on the command line.
    bool SafeGraphicsSwitch = false;
    // The two About boxes, reused for the life of the process.
    TForm5 Form5;
    TForm3 Form3;
};

// The one process-wide state, created on first use and released at process end.
TProcessState& ProcessState();

}  // namespace corvane::shell
