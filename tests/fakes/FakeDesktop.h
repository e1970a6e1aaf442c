#pragma once

#include "base/Event.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"

#include <deque>
#include <map>
#include <string>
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

// A desktop with an in-memory clipboard and folders under a root the test chooses.
class FakeDesktop : public platform::IDesktop {
public:
    void Notify(const std::string& name, const std::string& title, const std::string& body) override;
    std::optional<platform::TPointerPosition> PointerPosition() const override { return Pointer; }
    std::string UserDirectory(platform::TUserDirectory kind) override;
    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override { return Clipboard; }
    bool ClipboardHasText() override { return HasText; }
    bool ClipboardHasImage() override { return HasImage; }

    struct TNotification {
        std::string Name, Title, Body;
    };
    std::vector<TNotification> Notifications;
    std::optional<platform::TPointerPosition> Pointer;
    std::map<platform::TUserDirectory, std::string> Directories;  // what UserDirectory answers
    std::string Clipboard;
    bool HasText = false;
    bool HasImage = false;
};

}  // namespace corvane::fakes
