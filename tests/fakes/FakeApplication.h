#pragma once

#include "base/Event.h"
#include "platform/Application.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace corvane::fakes {

class FakeWindow;

// Records the URIs handed to the desktop.
class FakeOpener : public platform::IOpener {
public:
    bool OpenUri(const std::string& uri) override;

    std::vector<std::string> Uris;
    bool Result = true;  // what OpenUri answers
};

// A main loop driven by the test: posted work runs when the test (or the code
// under test) calls ProcessMessages, timers tick when the test fires them.
class FakeApplication : public platform::IApplication {
public:
    ~FakeApplication() override;

    // Runs posted work until Terminate, or until nothing is left to run.
    void Run() override;
    void Terminate() override { FTerminated = true; }
    bool Terminated() const override { return FTerminated; }
    void PostToMainThread(std::function<void()> work) override;
    // Runs the work queued so far; work it posts waits for the next call.
    void ProcessMessages() override;
    platform::TTimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> tick) override;
    void StopTimer(platform::TTimerId id) override;
    std::unique_ptr<platform::IWindow> CreateWindow() override;
    FakeOpener& Opener() override { return FOpener; }
    void ShowError(const std::string& title, const std::string& message) override;
    void ShowAboutBox(const platform::TAboutBoxContent& content) override { AboutBoxes.push_back(content); }

    // Ticks every running timer once.
    void FireTimers();
    std::size_t TimerCount() const { return FTimers.size(); }
    std::chrono::milliseconds TimerInterval(platform::TTimerId id) const { return FTimers.at(id).Interval; }
    std::size_t PendingWork() const;
    // The windows created by CreateWindow that still exist, oldest first.
    const std::vector<FakeWindow*>& Windows() const { return FWindows; }

    std::vector<std::pair<std::string, std::string>> Errors;  // (title, message) of every ShowError
    std::vector<platform::TAboutBoxContent> AboutBoxes;      // every About box shown
    // Plays the user while a window is shown modally (click a button, close it).
    base::TEvent<FakeWindow&> OnShowModal;

private:
    friend class FakeWindow;

    struct TTimer {
        std::chrono::milliseconds Interval;
        std::function<void()> Tick;
    };

    mutable std::mutex FMutex;
    std::deque<std::function<void()>> FQueue;  // guarded by FMutex
    std::map<platform::TTimerId, TTimer> FTimers;
    platform::TTimerId FNextTimerId = 1;
    bool FTerminated = false;
    FakeOpener FOpener;
    std::vector<FakeWindow*> FWindows;
};

}  // namespace corvane::fakes
