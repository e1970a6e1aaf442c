#pragma once

#include "base/Event.h"
#include "bridge/Connector.h"
#include "json/DateTimeText.h"
#include "platform/Application.h"
#include "platform/FileWatcher.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::services {

// The time stamp of a path: its modification time in whole seconds as a local
// date-time, or the missing-file stamp (one second before the Unix epoch) when
// the path names no file that can be opened for reading.
json::TDateTime FileTimeStamp(const std::string& path);
json::TDateTime MissingFileStamp();

// One watched path.
class TFileMonitor {
public:
    // The normalized path; setting it also takes the first time stamp.
    const std::string& Path() const { return FPath; }
    void SetPath(std::string path);
    // The last time stamp seen.
    json::TDateTime LastModified() const { return FLastModified; }
    void SetLastModified(json::TDateTime value) { FLastModified = value; }
    // The path exactly as the page sent it: what a change reports.
    const std::string& Original() const { return FOriginal; }
    void SetOriginal(std::string original) { FOriginal = std::move(original); }

private:
    std::string FPath;
    json::TDateTime FLastModified = 0;
    std::string FOriginal;
};

// A page's watched paths. Polls every 2 seconds from creation until the
// connector goes; a platform watcher, where installed, makes the same check
// run as soon as a watched path settles after a change.
class TFileMonitors : public bridge::TConnectorPart {
public:
    static constexpr bridge::TConnectorPartSlot Slot = bridge::TConnectorPartSlot::FileMonitors;
    using TFileMonitorChange = base::TEvent<const std::string& /*original*/>;

    explicit TFileMonitors(bridge::TCorvaneConnector& connector);
    ~TFileMonitors() override;
    TFileMonitors(const TFileMonitors&) = delete;
    TFileMonitors& operator=(const TFileMonitors&) = delete;

    // Watches `original` (as sent) under its normalized path; the same path
    // may be added any number of times, each a separate item.
    void Add(const std::string& original);
    // Drops every item whose path equals the normalized `sent` exactly.
    void Remove(const std::string& sent);
    // Raises OnChange for each item, last first, whose path's time stamp
    // differs from the one last seen, and keeps the new stamp.
    void CheckChanges();

    std::size_t Count() const { return FItems.size(); }
    const TFileMonitor& Items(std::size_t index) const { return FItems[index].Monitor; }

    TFileMonitorChange OnChange;

private:
    struct TItem {
        TFileMonitor Monitor;
        std::unique_ptr<platform::IFileWatcher> Watcher;
    };

    std::vector<TItem> FItems;
    platform::TTimerId FTimer;
};

}  // namespace corvane::services
