#pragma once

#include "platform/AboutBox.h"
#include "platform/Opener.h"
#include "platform/Window.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace corvane::platform {

using TTimerId = unsigned;

// The window system and main loop. Everything except PostToMainThread runs on
// the main thread.
class IApplication {
public:
    virtual ~IApplication() = default;

    // Runs the main loop until Terminate.
    virtual void Run() = 0;
    virtual void Terminate() = 0;
    virtual bool Terminated() const = 0;

    // Queues work to a later turn of the main loop. Safe from any thread.
    virtual void PostToMainThread(std::function<void()> work) = 0;

    // Handles the events that are pending now, without waiting for more.
    virtual void ProcessMessages() = 0;

    // Calls `tick` on the main thread every `interval` until StopTimer.
    virtual TTimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void StopTimer(TTimerId id) = 0;

    virtual std::unique_ptr<IWindow> CreateWindow() = 0;
    virtual IOpener& Opener() = 0;

    // A modal error report with one OK button; only called when a display is there.
    virtual void ShowError(const std::string& title, const std::string& message) = 0;

    // Shows an About box modally; returns when it is closed.
    virtual void ShowAboutBox(const TAboutBoxContent& content) = 0;
};

// The installed application (platform/Platform.h); throws std::logic_error
// when none is.
IApplication& Application();

}  // namespace corvane::platform
