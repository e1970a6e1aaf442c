#include "platform/gtk/GioFolderWatcher.h"

#include "platform/gtk/Callbacks.h"
#include "platform/gtk/Handles.h"

#include <gio/gio.h>

#include <map>
#include <string>

namespace corvane::platform {

namespace {

bool IsHidden(GFile* file) {
    g_autofree char* name = file ? g_file_get_basename(file) : nullptr;
    return !name || name[0] == '.';
}

std::string PathOf(GFile* file) {
    g_autofree char* path = g_file_get_path(file);
    return path ? path : "";
}

class TGioFolderWatcher final : public IFileWatcher {
public:
    explicit TGioFolderWatcher(std::function<void()> onChange) : FOnChange(std::move(onChange)) {}

    ~TGioFolderWatcher() override {
        for (auto& [path, monitor] : FMonitors) Cancel(monitor.get());
    }

    TGioFolderWatcher(const TGioFolderWatcher&) = delete;
    TGioFolderWatcher& operator=(const TGioFolderWatcher&) = delete;

    // Watches `folder` and, links not followed, every folder below it that is
    // not hidden. False when `folder` itself cannot be watched.
    bool Watch(GFile* folder) {
        const std::string path = PathOf(folder);
        if (path.empty() || FMonitors.contains(path)) return !path.empty();
        GFileMonitor* monitor = g_file_monitor_directory(folder, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
        if (!monitor) return false;
        g_signal_connect(monitor, "changed", G_CALLBACK(OnChanged), this);
        FMonitors.emplace(path, monitor);

        g_autoptr(GFileEnumerator) children = g_file_enumerate_children(
            folder, G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_TYPE,
            G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
        for (GFileInfo* info = nullptr; children;) {
            GFile* child = nullptr;
            if (!g_file_enumerator_iterate(children, &info, &child, nullptr, nullptr) || !info) break;
            if (g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY && !IsHidden(child)) Watch(child);
        }
        return true;
    }

private:
    void Cancel(GFileMonitor* monitor) {
        g_signal_handlers_disconnect_by_data(monitor, this);
        g_file_monitor_cancel(monitor);
    }

    static void OnChanged(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event, gpointer self) {
        gtk::CallGuarded("folder watcher",
                         [&] { static_cast<TGioFolderWatcher*>(self)->Changed(monitor, file, other, event); });
    }

    void Changed(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event) {
        // Writes in progress and files just created and not yet written are
        // not settled; CHANGES_DONE_HINT follows both.
        if (event == G_FILE_MONITOR_EVENT_CHANGED) return;
        GFile* now = event == G_FILE_MONITOR_EVENT_RENAMED ? other : file;
        if (event == G_FILE_MONITOR_EVENT_DELETED || event == G_FILE_MONITOR_EVENT_MOVED_OUT ||
            event == G_FILE_MONITOR_EVENT_RENAMED) {
            Forget(monitor, PathOf(file));
        }
        const bool isFolder = now && g_file_query_file_type(now, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr) ==
                                         G_FILE_TYPE_DIRECTORY;
        if (isFolder && !IsHidden(now)) Watch(now);
        if (event == G_FILE_MONITOR_EVENT_CREATED && !isFolder) return;
        // A hidden file renamed to a visible one is how many editors save.
        if (IsHidden(file) && IsHidden(other)) return;
        FOnChange();
    }

    // Drops the monitors of a folder that is gone and of the folders below
    // it, but never the one whose signal is running.
    void Forget(GFileMonitor* emitter, const std::string& path) {
        // Keys starting with `path` sort together; "a-b" sorts between "a" and "a/x".
        for (auto it = FMonitors.lower_bound(path); it != FMonitors.end() && it->first.starts_with(path);) {
            const bool below = it->first == path || it->first.starts_with(path + "/");
            if (!below || it->second.get() == emitter) {
                ++it;
                continue;
            }
            Cancel(it->second.get());
            it = FMonitors.erase(it);
        }
    }

    std::function<void()> FOnChange;
    // By folder path, so that the folders below one sort right after it.
    std::map<std::string, gtk::TGObjectPtr<GFileMonitor>> FMonitors;
};

}  // namespace

namespace gtk {

std::unique_ptr<IFileWatcher> CreateGioFolderWatcher(const std::string& path, std::function<void()> onChange) {
    auto watcher = std::make_unique<TGioFolderWatcher>(std::move(onChange));
    g_autoptr(GFile) folder = g_file_new_for_path(path.c_str());
    if (!watcher->Watch(folder)) return nullptr;
    return watcher;
}

}  // namespace gtk

}  // namespace corvane::platform
