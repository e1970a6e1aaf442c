#pragma once

#include "base/Event.h"
#include "fakes/FakeMenu.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace corvane::fakes {

// Dialogs that record each request and answer what the test queued (or a
// cancelled file dialog / the first button when nothing was queued).
class FakeDialogs : public platform::IDialogs {
public:
    platform::TFileDialogResult RunFileDialog(const platform::TFileDialogRequest& request,
                                              const platform::IWindow* parent) override;
    platform::TAlertResult RunAlert(const platform::TAlertRequest& request, const platform::IWindow* parent) override;

    std::vector<platform::TFileDialogRequest> FileDialogs;
    std::vector<platform::TAlertRequest> Alerts;
    std::deque<platform::TFileDialogResult> FileDialogAnswers;
    std::deque<platform::TAlertResult> AlertAnswers;
    // Runs while a dialog is "open", to check what happens meanwhile.
    base::TEvent<> WhileOpen;
};

class FakeDesktop;

// A tray icon that keeps what it shows; it leaves its desktop's list when released.
class FakeTrayIcon : public platform::ITrayIcon {
public:
    explicit FakeTrayIcon(FakeDesktop& desktop) : FDesktop(desktop) {}
    ~FakeTrayIcon() override;

    void SetHint(const std::string& hint) override { Hint = hint; }
    // Anything but "PNG..." is no image here.
    bool SetImage(const std::string& data) override;
    platform::IMenu& Menu() override { return MenuEntries; }
    void Show() override { Shown = true; }

    std::string Hint;
    std::string Image;
    FakeMenu MenuEntries;
    bool Shown = false;

private:
    FakeDesktop& FDesktop;
};

// A claimed shortcut; it leaves its desktop's list when released.
class FakeHotKey : public platform::IHotKey {
public:
    FakeHotKey(FakeDesktop& desktop, platform::TKey key, unsigned modifiers, std::function<void()> onPress)
        : Key(key), Modifiers(modifiers), OnPress(std::move(onPress)), FDesktop(desktop) {}
    ~FakeHotKey() override;

    platform::TKey Key;
    unsigned Modifiers;
    std::function<void()> OnPress;

private:
    FakeDesktop& FDesktop;
};

// A desktop with an in-memory clipboard and folders under a root the test
// chooses, a tray and global shortcuts.
class FakeDesktop : public platform::IDesktop {
public:
    void Notify(const std::string& name, const std::string& title, const std::string& body) override;
    std::optional<platform::TPointerPosition> PointerPosition() const override { return Pointer; }
    std::string UserDirectory(platform::TUserDirectory kind) override;
    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override { return Clipboard; }
    bool ClipboardHasText() override { return HasText; }
    bool ClipboardHasImage() override { return HasImage; }
    std::unique_ptr<platform::ITrayIcon> CreateTrayIcon() override;
    std::unique_ptr<platform::IHotKey> RegisterHotKey(platform::TKey key, unsigned modifiers,
                                                      std::function<void()> onPress) override;

    // Plays the user pressing the combination: every claim of it hears it.
    void PressHotKey(platform::TKey key, unsigned modifiers);

    struct TNotification {
        std::string Name, Title, Body;
    };
    std::vector<TNotification> Notifications;
    std::optional<platform::TPointerPosition> Pointer;
    std::map<platform::TUserDirectory, std::string> Directories;  // what UserDirectory answers
    std::string Clipboard;
    bool HasText = false;
    bool HasImage = false;
    // The icons and claims alive now, in the order made.
    std::vector<FakeTrayIcon*> TrayIcons;
    std::vector<FakeHotKey*> HotKeys;
    int HotKeyRequests = 0;
    // Combinations another program holds: claiming them fails.
    std::set<std::pair<platform::TKey, unsigned>> TakenHotKeys;
};

}  // namespace corvane::fakes
