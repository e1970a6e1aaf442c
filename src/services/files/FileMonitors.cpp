/*
 * Notices changes to watched files by comparing modification times. Adding a path records its
 * stamp at once; CheckChanges later compares each stored stamp with a fresh one and raises
 * OnChange where they differ. The timer and the platform watchers run the same check, so a path
 * without a watcher is merely noticed later, at the next poll. A file that cannot be read has a
 * fixed stamp of its own, which makes creation and deletion show up as ordinary changes.
 */
#include "services/files/FileMonitors.h"

#include "base/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

namespace corvane::services {

namespace {

constexpr std::chrono::milliseconds kPollInterval{2000};

std::optional<json::TDateTime> LocalDateTime(std::time_t time) {
    std::tm local{};
    if (!::localtime_r(&time, &local)) return std::nullopt;
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets: 124 and 0 stand for January
    // 2024.
    try {
        // A leap second (60) counts as the second before it.
        return json::EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                       local.tm_min, std::min(local.tm_sec, 59), 0});
    } catch (const json::DateTimeError&) {
        return std::nullopt;  // beyond the year 9999
    }
}

// Read from the open file, as a file that cannot be opened counts as missing.
std::optional<std::time_t> ModificationTime(const std::string& path) {
    // Non-blocking, so that a watched FIFO cannot stall the main thread here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    // A directory can be opened for reading too, so it is ruled out here and counts as missing.
    const bool found = ::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    ::close(fd);
    return found ? std::optional(status.st_mtim.tv_sec) : std::nullopt;
}

}  // namespace

// Second -1 is a valid time, so the optional holds a value and needs no test.
json::TDateTime MissingFileStamp() { return *LocalDateTime(-1); }

json::TDateTime FileTimeStamp(const std::string& path) {
    if (const auto time = ModificationTime(path))
        if (const auto stamp = LocalDateTime(*time)) return *stamp;
    return MissingFileStamp();
}

void TFileMonitor::SetPath(std::string path) {
    FPath = std::move(path);
    // Without this first stamp the next check would report a new item although nothing had
    // changed.
    FLastModified = FileTimeStamp(FPath);
}

TFileMonitors::TFileMonitors(bridge::TCorvaneConnector&)
    : FTimer(platform::Application().StartTimer(kPollInterval, [this] { CheckChanges(); })) {}

// The timer's callback holds `this`, so it must not outlive the object.
TFileMonitors::~TFileMonitors() { platform::Application().StopTimer(FTimer); }

void TFileMonitors::Add(const std::string& original) {
    // The watcher's callback captures the container and not the item, as the vector may move its
    // items when it grows. An item with an empty path stays in the list but is neither watched nor
    // checked.
    TItem& item = FItems.emplace_back();
    item.Monitor.SetOriginal(original);
    item.Monitor.SetPath(base::NormalizePath(original));
    if (!item.Monitor.Path().empty())
        item.Watcher = platform::CreateFileWatcher(item.Monitor.Path(), [this] { CheckChanges(); });
}

void TFileMonitors::Remove(const std::string& sent) {
    const std::string path = base::NormalizePath(sent);
    // Erasing an item also destroys the watcher it owns.
    std::erase_if(FItems, [&](const TItem& item) { return item.Monitor.Path() == path; });
}

void TFileMonitors::CheckChanges() {
    for (auto item = FItems.rbegin(); item != FItems.rend(); ++item) {
        TFileMonitor& monitor = item->Monitor;
        if (monitor.Path().empty()) continue;
        const json::TDateTime stamp = FileTimeStamp(monitor.Path());
        if (stamp == monitor.LastModified()) continue;
        // The handler must not add or remove items, as the iterator and `monitor` are used again
        // afterwards. If it throws, the old stamp stays and the change is raised again by the next
        // check.
        OnChange(monitor.Original());
        monitor.SetLastModified(stamp);
    }
}

}  // namespace corvane::services
