/*
 * Answers desktop requests by asking GLib, GDK, GTK and libnotify afresh on each call, so the
 * object itself holds no state. The default display is looked up each time and may be absent, in
 * which case the pointer has no position and the clipboard reads as empty. The notification
 * library is started by the first Notify and shut down by the destructor. Tray icons and hot keys
 * are passed on to their own factories and belong to the caller.
 */
#include "platform/gtk/GtkDesktop.h"

#include "platform/gtk/GtkTrayIcon.h"
#include "platform/gtk/Handles.h"
#include "platform/gtk/X11HotKeys.h"

#include <gtk/gtk.h>
#include <libnotify/notify.h>

#include <map>
#include <utility>

namespace corvane::platform::gtk {

namespace {

// Finds the path without creating anything; UserDirectory does that.
std::string FolderPath(TUserDirectory kind) {
    // XDG's own names stand in where the user's folder settings name none.
    static const std::map<TUserDirectory, std::pair<GUserDirectory, const char*>> Special = {
        {TUserDirectory::Desktop, {G_USER_DIRECTORY_DESKTOP, "Desktop"}},
        {TUserDirectory::Documents, {G_USER_DIRECTORY_DOCUMENTS, "Documents"}},
        {TUserDirectory::Downloads, {G_USER_DIRECTORY_DOWNLOAD, "Downloads"}},
        {TUserDirectory::Music, {G_USER_DIRECTORY_MUSIC, "Music"}},
        {TUserDirectory::Pictures, {G_USER_DIRECTORY_PICTURES, "Pictures"}},
        {TUserDirectory::Videos, {G_USER_DIRECTORY_VIDEOS, "Videos"}},
    };
    // Must come before the lookup: AppData has no entry in the table, and at() would throw for it.
    if (kind == TUserDirectory::AppData) return g_get_user_data_dir();
    const auto& [directory, defaultName] = Special.at(kind);
    if (const char* folder = g_get_user_special_dir(directory)) return folder;
    // With the home folder /home/user and no Music setting this gives /home/user/Music. The
    // returned string is a copy, made before the buffer is freed.
    g_autofree gchar* fallback = g_build_filename(g_get_home_dir(), defaultName, nullptr);
    return fallback;
}

class TGtkDesktop final : public IDesktop {
public:
    TGtkDesktop() = default;
    TGtkDesktop(const TGtkDesktop&) = delete;
    TGtkDesktop& operator=(const TGtkDesktop&) = delete;

    // libnotify's state belongs to the whole process, so this ends it for other users of the
    // library too.
    ~TGtkDesktop() override {
        if (notify_is_initted()) notify_uninit();
    }

    void Notify(const std::string& name, const std::string& title, const std::string& body) override {
        // Started on first use. If that fails the notification is dropped, and the next call tries
        // again.
        if (!notify_is_initted()) {
            const char* application = g_get_application_name();
            if (!notify_init(application ? application : "corvane")) return;
        }
        // An empty body is passed as null, meaning that there is none.
        TGObjectPtr<NotifyNotification> notification(
            notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr));
        // Applies to this notification alone; without a name it keeps the one given to
        // notify_init.
        if (!name.empty()) notify_notification_set_app_name(notification.get(), name.c_str());
        // Without a notification server the call fails and nothing is shown.
        g_autoptr(GError) error = nullptr;
        notify_notification_show(notification.get(), &error);
    }

    std::optional<TPointerPosition> PointerPosition() const override {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        // Null when the display, its seat or the seat's pointer is missing, since each lookup
        // depends on the one before.
        if (!pointer) return std::nullopt;
        TPointerPosition position;
        gdk_device_get_position_double(pointer, nullptr, &position.X, &position.Y);
        return position;
    }

    std::string UserDirectory(TUserDirectory kind) override {
        std::string folder = FolderPath(kind);
        // Private by default, as XDG asks for folders it creates.
        g_mkdir_with_parents(folder.c_str(), 0700);
        // Returned even when the folder could not be created, so the path does not prove that the
        // folder exists. One that already exists keeps its permissions.
        return folder;
    }

    void SetClipboardText(const std::string& text) override {
        if (GtkClipboard* clipboard = Clipboard())
            gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    }

    // GTK runs the main loop while it waits for the clipboard's owner, so timers and event
    // handlers may run before this returns. Callers must not rely on state those can change. An
    // empty result means either no text or empty text.
    std::string ClipboardText() override {
        GtkClipboard* clipboard = Clipboard();
        g_autofree gchar* text = clipboard ? gtk_clipboard_wait_for_text(clipboard) : nullptr;
        return text ? text : "";
    }

    // Waits in the main loop as ClipboardText does, but asks what is offered without fetching the
    // text.
    bool ClipboardHasText() override {
        GtkClipboard* clipboard = Clipboard();
        return clipboard && gtk_clipboard_wait_is_text_available(clipboard);
    }

    bool ClipboardHasImage() override {
        GtkClipboard* clipboard = Clipboard();
        return clipboard && gtk_clipboard_wait_is_image_available(clipboard);
    }

    std::unique_ptr<ITrayIcon> CreateTrayIcon() override { return CreateGtkTrayIcon(); }

    std::unique_ptr<IHotKey> RegisterHotKey(TKey key, unsigned modifiers, std::function<void()> onPress) override {
        return RegisterX11HotKey(key, modifiers, std::move(onPress));
    }

private:
    // The clipboard belongs to GTK and must not be released by callers.
    static GtkClipboard* Clipboard() {
        GdkDisplay* display = gdk_display_get_default();
        return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
    }
};

}  // namespace

std::unique_ptr<IDesktop> CreateGtkDesktop() { return std::make_unique<TGtkDesktop>(); }

}  // namespace corvane::platform::gtk
