/*
 * Records what the code under test asks of the desktop and replies with answers set by the test.
 * Dialogs take theirs from a queue, first in, first out. Tray icons and hot keys belong to the
 * caller; the desktop lists raw pointers that their destructors remove, so it must outlive them.
 */
#include "fakes/FakeDesktop.h"

#include <algorithm>

namespace corvane::fakes {

platform::TFileDialogResult FakeDialogs::RunFileDialog(const platform::TFileDialogRequest& request,
                                                       const platform::IWindow*) {
    FileDialogs.push_back(request);
    // Runs before the queue is checked, so an answer added meanwhile is still used.
    WhileOpen();
    if (FileDialogAnswers.empty()) return {};
    platform::TFileDialogResult answer = FileDialogAnswers.front();
    FileDialogAnswers.pop_front();
    return answer;
}

platform::TAlertResult FakeDialogs::RunAlert(const platform::TAlertRequest& request, const platform::IWindow*) {
    Alerts.push_back(request);
    WhileOpen();
    // Without a queued answer, the suppression box stays as the request set it, but reads false
    // when it is not shown.
    if (AlertAnswers.empty()) return {1000, request.ShowsSuppressionButton && request.SuppressionChecked};
    platform::TAlertResult answer = AlertAnswers.front();
    AlertAnswers.pop_front();
    return answer;
}

void FakeDesktop::Notify(const std::string& name, const std::string& title, const std::string& body) {
    Notifications.push_back({name, title, body});
}

std::string FakeDesktop::UserDirectory(platform::TUserDirectory kind) {
    const auto found = Directories.find(kind);
    return found == Directories.end() ? std::string() : found->second;
}

void FakeDesktop::SetClipboardText(const std::string& text) {
    Clipboard = text;
    HasText = true;
}

FakeTrayIcon::~FakeTrayIcon() { std::erase(FDesktop.TrayIcons, this); }

bool FakeTrayIcon::SetImage(const std::string& data) {
    // Only the prefix counts: "PNG1" is kept, while "GIF" returns false and also clears the
    // earlier image.
    Image = data.starts_with("PNG") ? data : std::string();
    return !Image.empty();
}

FakeHotKey::~FakeHotKey() { std::erase(FDesktop.HotKeys, this); }

std::unique_ptr<platform::ITrayIcon> FakeDesktop::CreateTrayIcon() {
    auto icon = std::make_unique<FakeTrayIcon>(*this);
    TrayIcons.push_back(icon.get());
    return icon;
}

std::unique_ptr<platform::IHotKey> FakeDesktop::RegisterHotKey(platform::TKey key, unsigned modifiers,
                                                               std::function<void()> onPress) {
    ++HotKeyRequests;
    // A refused claim still counts in HotKeyRequests. A granted one is not added to TakenHotKeys,
    // so two claims on one key can coexist.
    if (TakenHotKeys.contains({key, modifiers})) return nullptr;
    auto hotKey = std::make_unique<FakeHotKey>(*this, key, modifiers, std::move(onPress));
    HotKeys.push_back(hotKey.get());
    return hotKey;
}

void FakeDesktop::PressHotKey(platform::TKey key, unsigned modifiers) {
    // A copy: a press may release claims.
    const std::vector<FakeHotKey*> claims = HotKeys;
    for (FakeHotKey* claim : claims)
        if (claim->Key == key && claim->Modifiers == modifiers) claim->OnPress();
}

}  // namespace corvane::fakes
