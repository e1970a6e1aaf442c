/*
 * Runs the dialogs a page asks for and returns the user's answer to that page.
 * DoHandleNativeOpenDialog picks a handler by message; the handler reads the payload, blocks in
 * the modal dialog and builds an answer carrying the request's GUID. The connector may be
 * destroyed while the dialog is open, so a TPendingAnswer is made beforehand and asked afterwards
 * whether the connector still exists. Asynchronous answers are posted to the main thread, and
 * synchronous ones are delivered before the handler returns.
 */
#include "services/dialogs/DialogHandlers.h"

#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Lifetime.h"
#include "services/dialogs/DialogRequests.h"

#include <string>
#include <utility>

namespace corvane::services {

namespace {

using json::GetBoolean;
using json::GetText;
using bridge::TCorvaneConnector;

// Lives exactly as long as the connector, so that a dialog answer can tell
// whether the page is still there to receive it.
class TDialogAnswers final : public bridge::TConnectorPart {
public:
    static constexpr bridge::TConnectorPartSlot Slot = bridge::TConnectorPartSlot::Dialogs;
    explicit TDialogAnswers(TCorvaneConnector&) {}
    platform::TLifetime::TToken Token() const { return FLifetime.Token(); }

private:
    // Expires its tokens when this part is destroyed together with the connector.
    platform::TLifetime FLifetime;
};

// Where one dialog's answer goes.
class TPendingAnswer {
public:
    // Has to be built while the connector is certainly alive, thus before the dialog opens,
    // because it fetches the token through the connector.
    TPendingAnswer(TCorvaneConnector& connector, int messageId)
        : FConnector(&connector), FAlive(connector.Part<TDialogAnswers>().Token()), FMessageId(messageId) {}

    // The page's window can close while a modal dialog is open.
    bool ConnectorGone() const { return FAlive.expired(); }

    // Does not test for a lost connector itself: callers check ConnectorGone first, as FConnector
    // would dangle otherwise.
    void Send(json::Value answer) const { FConnector->SendWebMessage(FMessageId, std::move(answer)); }

    // Sends after the current message has been handled; dropped if the connector has gone by then.
    void Queue(json::Value answer) const {
        // Captures a copy of this object, since the handler's local one is gone by the time the
        // task runs. The lambda is mutable so that the answer can be moved out of it.
        platform::Application().PostToMainThread([pending = *this, answer = std::move(answer)]() mutable {
            if (!pending.ConnectorGone()) pending.Send(std::move(answer));
        });
    }

private:
    TCorvaneConnector* FConnector;
    platform::TLifetime::TToken FAlive;
    int FMessageId;
};

// A request without a non-empty "GUID" cannot be answered, so it is ignored.
bool ReadGuid(const json::Value& messageData, std::string& guid) {
    return GetText(&messageData, "GUID", guid) && !guid.empty();
}

// The message ID serves twice: it selects the save or the open variant, and an asynchronous answer
// goes back under the same ID.
void HandleFileDialog(TCorvaneConnector& connector, int messageId, const json::Value& messageData) {
    std::string guid;
    if (!ReadGuid(messageData, guid)) return;
    const TPendingAnswer pending(connector, messageId);
    const platform::TFileDialogResult result = platform::Dialogs().RunFileDialog(
        ReadFileDialogRequest(messageData, messageId == bridge::NM_SAVEDIALOG_OPEN), connector.OwnerWindow());
    // From here on `connector` is used again, so this test must stay directly behind the modal
    // call.
    if (pending.ConnectorGone()) return;

    json::Value answer = json::Value::MakeObject();
    if (result.Confirmed) {
        json::Value files = json::Value::MakeArray();
        for (const std::string& file : result.Files) files.push(json::Value::String(file));
        answer.add("Files", std::move(files));
        answer.add("FileName", json::Value::String(result.FileName));
    }
    // Present in both outcomes. A cancelled dialog answers just "Execute": false and the GUID,
    // without "Files" or "FileName".
    answer.add("Execute", json::Value::Boolean(result.Confirmed));
    answer.add("GUID", json::Value::String(guid));

    // The page library always says; when a request does not, it gets what the library asks for.
    bool isAsync = true;
    GetBoolean(&messageData, "IsAsync", isAsync);
    if (isAsync) {
        pending.Queue(std::move(answer));
    } else {
        // A synchronous file answer is left with the bridge object instead of being sent as a web
        // message, unlike the message box's.
        connector.BridgeObject().StoreDialogAnswer(answer);
    }
}

// Sends no answer, so it needs neither a GUID nor a liveness check after the alert. If either text
// is missing, no alert appears.
void HandleErrorDialog(TCorvaneConnector& connector, const json::Value& messageData) {
    platform::TAlertRequest request;
    if (!GetText(&messageData, "Title", request.MessageText)) return;
    if (!GetText(&messageData, "Content", request.InformativeText)) return;
    request.Style = platform::TAlertStyle::Critical;
    platform::Dialogs().RunAlert(request, connector.OwnerWindow());
}

void HandleMessageBox(TCorvaneConnector& connector, const json::Value& messageData) {
    bool isAsync = true;
    GetBoolean(&messageData, "IsAsync", isAsync);
    std::string guid;
    if (!ReadGuid(messageData, guid)) return;
    const TPendingAnswer pending(connector, bridge::NM_MESSAGEBOX_OPEN);
    const platform::TAlertRequest request = ReadMessageBoxRequest(messageData);
    const platform::TAlertResult result = platform::Dialogs().RunAlert(request, connector.OwnerWindow());
    if (pending.ConnectorGone()) return;

    json::Value answer = json::Value::MakeObject();
    answer.add("GUID", json::Value::String(guid));
    // Passes on the alert's response code unchanged. The checkbox state that follows is reported
    // as false whenever the request showed no checkbox, whatever the result holds.
    answer.add("ModalResult", json::Value::Number(result.ResponseCode));
    answer.add("VerificationChecked",
               json::Value::Boolean(request.ShowsSuppressionButton && result.SuppressionChecked));
    if (isAsync) {
        pending.Queue(std::move(answer));
    } else {
        // Sent while the page's request is still being handled; the liveness check above covers
        // it, as nothing runs in between that could close the window.
        pending.Send(std::move(answer));
    }
}

}  // namespace

void DoHandleNativeOpenDialog(TCorvaneConnector& connector, int messageId, const json::Value& messageData) {
    switch (messageId) {
    case bridge::NM_OPENDIALOG_OPEN:
    case bridge::NM_SAVEDIALOG_OPEN:
        HandleFileDialog(connector, messageId, messageData);
        break;
    case bridge::NM_ERRORDLG:
        HandleErrorDialog(connector, messageData);
        break;
    case bridge::NM_MESSAGEBOX_OPEN:
        HandleMessageBox(connector, messageData);
        break;
    default:
        break;
    }
}

// One function serves the four messages, so a message added here also needs a case in
// DoHandleNativeOpenDialog, whose default branch silently ignores it.
void RegisterDialogHandlers() {
    for (int messageId : {bridge::NM_OPENDIALOG_OPEN, bridge::NM_SAVEDIALOG_OPEN, bridge::NM_ERRORDLG,
                          bridge::NM_MESSAGEBOX_OPEN}) {
        bridge::RegisterHandler(messageId, DoHandleNativeOpenDialog);
    }
}

}  // namespace corvane::services
