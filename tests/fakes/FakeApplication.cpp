/*
 * Queues posted work and holds timers until the caller drives them, so a test decides when each
 * callback runs. Run drains the queue in batches through ProcessMessages. Only the queue is
 * locked; timers and the terminate flag are for one thread.
 */
#include "fakes/FakeApplication.h"

#include "fakes/FakeWindow.h"

namespace corvane::fakes {

bool FakeOpener::OpenUri(const std::string& uri) {
    Uris.push_back(uri);
    return Result;
}

FakeApplication::~FakeApplication() {
    for (FakeWindow* window : FWindows) window->FApplication = nullptr;
}

// Timers do not count as pending work, so this returns while some are still registered. After
// Terminate, the current batch still runs to its end.
void FakeApplication::Run() {
    while (!FTerminated && PendingWork() > 0) ProcessMessages();
}

void FakeApplication::PostToMainThread(std::function<void()> work) {
    std::lock_guard lock(FMutex);
    FQueue.push_back(std::move(work));
}

void FakeApplication::ProcessMessages() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(FMutex);
        work.swap(FQueue);
    }
    // Run without FMutex held: an item that posts more work would otherwise deadlock.
    for (auto& item : work) item();
}

std::size_t FakeApplication::PendingWork() const {
    std::lock_guard lock(FMutex);
    return FQueue.size();
}

platform::TTimerId FakeApplication::StartTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
    platform::TTimerId id = FNextTimerId++;
    FTimers.emplace(id, TTimer{interval, std::move(tick)});
    return id;
}

void FakeApplication::StopTimer(platform::TTimerId id) { FTimers.erase(id); }

void FakeApplication::FireTimers() {
    std::vector<platform::TTimerId> ids;
    for (const auto& [id, timer] : FTimers) ids.push_back(id);
    // A tick may stop any timer, its own included.
    for (platform::TTimerId id : ids) {
        auto found = FTimers.find(id);
        if (found == FTimers.end()) continue;
        // Copied because StopTimer called from inside the tick destroys the stored function while
        // it runs.
        auto tick = found->second.Tick;
        tick();
    }
}

std::unique_ptr<platform::IWindow> FakeApplication::CreateWindow() { return std::make_unique<FakeWindow>(this); }

void FakeApplication::ShowError(const std::string& title, const std::string& message) {
    Errors.emplace_back(title, message);
}

}  // namespace corvane::fakes
