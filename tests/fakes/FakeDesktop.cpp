#include "fakes/FakeDesktop.h"

namespace corvane::fakes {

platform::TFileDialogResult FakeDialogs::RunFileDialog(const platform::TFileDialogRequest& request,
                                                       const platform::IWindow*) {
    FileDialogs.push_back(request);
    WhileOpen();
    if (FileDialogAnswers.empty()) return {};
    platform::TFileDialogResult answer = FileDialogAnswers.front();
    FileDialogAnswers.pop_front();
    return answer;
}

platform::TAlertResult FakeDialogs::RunAlert(const platform::TAlertRequest& request, const platform::IWindow*) {
    Alerts.push_back(request);
    WhileOpen();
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

}  // namespace corvane::fakes
