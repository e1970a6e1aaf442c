/*
 * Turns update messages from the page into calls on the updater and sends the outcome back through
 * the connector. A restart is dealt with first and needs no settings. A check or an install must
 * carry a URL; its settings are copied into the updater before the version is looked up. A check
 * is answered with one Boolean, an install with two counts, and a message that is ignored gets no
 * answer.
 */
#include "services/update/UpdateHandlers.h"

#include "bridge/Connector.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Application.h"
#include "services/update/AppUpdate.h"

#include <exception>

namespace corvane::services {

namespace {

// Nothing here depends on whether the four logging and login fields were found, so a message
// without them is still carried out.
void ApplySettings(TZylWynAppUpdate& updater, const json::Value& messageData, const std::string& url) {
    updater.URL = url;
    json::GetBoolean(&messageData, "Enable", updater.Logging.Enabled);
    json::GetText(&messageData, "FileName", updater.Logging.Filename);
    json::GetText(&messageData, "Username", updater.Username);
    json::GetText(&messageData, "Password", updater.Password);
}

void Restart(TZylWynAppUpdate& updater) {
    try {
        updater.RestartApplication({});
    } catch (const std::exception& error) {
        // Without a new process the running one stays.
        updater.Log(std::string("Error: ") + error.what());
        return;
    }
    platform::Application().Terminate();
}

}  // namespace

void DoHandleAutoUpdate(TZylWynAppUpdate& updater, bridge::TCorvaneConnector& connector, int messageId,
                        const json::Value& messageData) {
    if (messageId == bridge::NM_UPDATE_RESTART) {
        if (updater.Busy()) {
            updater.Log("Restart ignored: an update is running");
        } else {
            Restart(updater);
        }
        return;
    }
    if (messageId != bridge::NM_UPDATE_CHECK && messageId != bridge::NM_UPDATE_INSTALL) return;
    std::string url;
    if (!json::GetText(&messageData, "URL", url)) return;
    // Tested before ApplySettings, so that a running check or update keeps the URL and login it
    // started with.
    if (updater.Busy()) {
        updater.Log("Message " + std::to_string(messageId) + " ignored: an update check or update is running");
        return;
    }
    ApplySettings(updater, messageData, url);

    if (messageId == bridge::NM_UPDATE_CHECK) {
        json::Value answer = json::Value::MakeObject();
        answer.add("Result", json::Value::Boolean(updater.NewVersionAvailable()));
        connector.SendWebMessage(bridge::NM_UPDATE_CHECK, std::move(answer));
        return;
    }
    // StartUpdate runs only after this lookup found a newer version. Otherwise the updater's
    // counts are not read and the page gets 0 for both.
    const bool ran = updater.NewVersionAvailable();
    if (ran) updater.StartUpdate();
    json::Value outcome = json::Value::MakeObject();
    outcome.add("Installed", json::Value::Number(static_cast<std::int64_t>(ran ? updater.InstalledCount() : 0)));
    outcome.add("Failed", json::Value::Number(static_cast<std::int64_t>(ran ? updater.FailedCount() : 0)));
    connector.SendWebMessage(bridge::NM_UPDATE_DONE, std::move(outcome));
}

json::Value UpdateProgressMessage(const std::string& fileName, std::int64_t position, std::int64_t size) {
    json::Value progress = json::Value::MakeObject();
    progress.add("FileName", json::Value::String(fileName));
    progress.add("Position", json::Value::Number(position));
    progress.add("Size", json::Value::Number(size));
    return progress;
}

}  // namespace corvane::services
