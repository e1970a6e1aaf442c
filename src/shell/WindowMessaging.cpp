// Window-to-window messages and the settings message: they address windows
// through the process-wide window list.
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "shell/NativeForm.h"
#include "shell/ProcessState.h"
#include "shell/WindowSettings.h"

namespace corvane::shell {

namespace {

// The delivery is built afresh: FormID becomes the receiver's own id, and of the request only
// Message is carried over. A request without a text Message still goes out, just without that key.
// The connection is used unchecked, so callers test it first.
void SendMessageGet(TCustomNativeForm& target, const std::string& senderFormID, const json::Value& request) {
    json::Value delivery = json::Value::MakeObject();
    delivery.add("FormID", json::Value::String(target.FormID()));
    delivery.add("SenderFormID", json::Value::String(senderFormID));
    std::string message;
    if (json::GetText(&request, "Message", message)) delivery.add("Message", json::Value::String(message));
    target.Connection()->SendWebMessage(bridge::NM_WINDOW_MSGGET, std::move(delivery));
}

}  // namespace

// The first listed window of the given class is updated; without FormClass or a match it is this
// window. ApplyWindowSettings reads the same FormClass key, so an unmatched class is then set on
// this window.
void TCustomNativeForm::HandleWindowUpdate(const json::Value& messageData) {
    TCustomNativeForm* target = this;
    std::string formClass;
    if (json::GetText(&messageData, "FormClass", formClass)) {
        for (TCustomNativeForm* window : ProcessState().Windows) {
            if (window->WebFormClass() == formClass) {
                target = window;
                break;
            }
        }
    }
    ApplyWindowSettings(*target, messageData, false, this);
}

void TCustomNativeForm::HandleMessageRegister(const json::Value& messageData) {
    std::string formID;
    if (!json::GetText(&messageData, "FormID", formID)) return;
    std::string formClass;
    // Without FormClass the page registers its own window. With it, every window of that class
    // gets the id, so several windows can share one.
    if (!json::GetText(&messageData, "FormClass", formClass)) {
        FFormID = formID;
        return;
    }
    for (TCustomNativeForm* window : ProcessState().Windows)
        if (window->WebFormClass() == formClass) window->SetFormID(formID);
}

void TCustomNativeForm::HandleMessageSend(const json::Value& messageData) {
    std::string senderFormID, formID;
    if (!json::GetText(&messageData, "SenderFormID", senderFormID)) return;
    if (!json::GetText(&messageData, "FormID", formID)) return;
    // A window is not excluded for being the sender, every window sharing the id gets a copy, and
    // an id nobody holds drops the message silently.
    for (TCustomNativeForm* window : ProcessState().Windows)
        if (window->FormID() == formID && window->Connection()) SendMessageGet(*window, senderFormID, messageData);
}

void TCustomNativeForm::HandleMessageAll(const json::Value& messageData) {
    std::string senderFormID;
    if (!json::GetText(&messageData, "SenderFormID", senderFormID)) return;
    for (TCustomNativeForm* window : ProcessState().Windows) {
        const std::string& formID = window->FormID();
        // Windows without an id are left out. If this window is "a" and the request names sender
        // "b", then "c" hears it but "a" and "b" do not.
        if (window->Connection() && !formID.empty() && formID != senderFormID && formID != FFormID)
            SendMessageGet(*window, senderFormID, messageData);
    }
}

void TCustomNativeForm::HandleMessageUnregister(const json::Value& messageData) {
    std::string formID;
    if (!json::GetText(&messageData, "FormID", formID)) return;
    // An empty id also takes the window out of HandleMessageAll's deliveries.
    for (TCustomNativeForm* window : ProcessState().Windows)
        if (window->FormID() == formID) window->SetFormID({});
}

}  // namespace corvane::shell
