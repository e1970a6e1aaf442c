#include "platform/gtk/GioFileWatcher.h"

#include "platform/gtk/Callbacks.h"
#include "platform/gtk/Handles.h"

#include <gio/gio.h>

namespace corvane::platform {

namespace {

class TGioFileWatcher final : public IFileWatcher {
public:
    TGioFileWatcher(GFileMonitor* monitor, std::function<void()> onChange)
        : FMonitor(monitor), FOnChange(std::move(onChange)) {
        g_signal_connect(FMonitor.get(), "changed", G_CALLBACK(OnChanged), this);
    }

    ~TGioFileWatcher() override {
        g_signal_handlers_disconnect_by_data(FMonitor.get(), this);
        g_file_monitor_cancel(FMonitor.get());
    }

    TGioFileWatcher(const TGioFileWatcher&) = delete;
    TGioFileWatcher& operator=(const TGioFileWatcher&) = delete;

private:
    static void OnChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
        // A write in progress (CHANGED) and a file just created and not yet
        // written (CREATED) are not settled: looking then could take a half-written
        // file's time for its last one. CHANGES_DONE_HINT follows both.
        if (event == G_FILE_MONITOR_EVENT_CHANGED || event == G_FILE_MONITOR_EVENT_CREATED) return;
        gtk::CallGuarded("file watcher", static_cast<TGioFileWatcher*>(self)->FOnChange);
    }

    gtk::TGObjectPtr<GFileMonitor> FMonitor;
    std::function<void()> FOnChange;
};

}  // namespace

namespace gtk {

std::unique_ptr<IFileWatcher> CreateGioFileWatcher(const std::string& path, std::function<void()> onChange) {
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    // Moves are reported as renames, so a replacement by rename is one settled notice.
    GFileMonitor* monitor = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    if (!monitor) return nullptr;
    return std::make_unique<TGioFileWatcher>(monitor, std::move(onChange));
}

}  // namespace gtk

}  // namespace corvane::platform
