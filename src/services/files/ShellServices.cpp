/*
 * Carries out page requests that act on the desktop: showing notifications, ringing the bell,
 * opening files, folders and URIs, and deleting files. These handlers send no answer. Local paths
 * reach the opener through OpenLocal, which drops empty ones. AnswerThroughSlot serves handlers of
 * the other shell groups, which RegisterShellHandlers registers together with its own.
 */
#include "services/files/ShellServices.h"

#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/MessageIds.h"
#include "bridge/PayloadGetters.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "services/files/Paths.h"
#include "services/files/ShellHandlers.h"

#include <unistd.h>

#include <cctype>
#include <string>

namespace corvane::services {

namespace {

// A missing field does not stop the notification; its text starts out empty.
void Notification(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string name, title, body;
    bridge::GetText(&data, "Name", name);
    bridge::GetText(&data, "Title", title);
    bridge::GetText(&data, "AlertBody", body);
    platform::Desktop().Notify(name, title, body);
}

void Beep(bridge::TCorvaneConnector&, int, const json::Value&) {
    static constexpr char Bell = '\a';
    // Prefers the error stream and skips a stream that is not a terminal, so that no bell
    // character lands in a redirected file or pipe.
    const int stream = isatty(STDERR_FILENO) ? STDERR_FILENO : isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1;
    if (stream < 0) return;
    // A bell that cannot be written is not worth reporting.
    [[maybe_unused]] const ssize_t written = write(stream, &Bell, 1);
}

// An empty path names nothing the opener could show.
void OpenLocal(const std::string& path) {
    if (!path.empty()) platform::Application().Opener().OpenPath(path);
}

// "scheme:" as URIs begin; anything else is taken for a local path.
bool HasUriScheme(const std::string& text) {
    // "mailto:x" passes, "notes 1:2" fails at the space and "./a:b" at its first character. The
    // tests for a missing or leading colon come first, so text[0] is read only when it exists.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        // The character tests are defined only for unsigned char values and EOF, so a negative
        // char from non-ASCII text must be cast first.
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Opens the folder that holds the file, keeping the last slash so that "/a.txt" still gives "/".
// "docs/a.txt" gives "docs/", while a bare "a.txt" gives an empty path and opens nothing.
void ShowFile(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string path;
    if (!bridge::GetText(&data, "Path", path)) return;
    path = NormalizePath(std::move(path));
    const std::size_t slash = path.rfind('/');
    OpenLocal(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

void OpenPath(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string path;
    if (bridge::GetText(&data, "Path", path)) OpenLocal(NormalizePath(std::move(path)));
}

void OpenUrl(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string target;
    if (!bridge::GetText(&data, "Path", target)) return;
    if (HasUriScheme(target)) {
        platform::Application().Opener().OpenUri(target);
    } else {
        OpenLocal(target);
    }
}

void DeleteFile(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string path;
    // unlink never removes a directory; the outcome is not reported.
    if (bridge::GetText(&data, "Path", path)) unlink(NormalizePath(std::move(path)).c_str());
}

}  // namespace

void AnswerThroughSlot(bridge::TCorvaneConnector& connector, int messageId, json::Value answer) {
    // Storing comes first, as the send moves the answer away.
    connector.BridgeObject().StoreObjectAnswer(answer);
    connector.SendWebMessage(messageId, std::move(answer));
}

void RegisterShellHandlers() {
    bridge::RegisterHandler(bridge::NM_NOTIFICATION, Notification);
    bridge::RegisterHandler(bridge::NM_BEEP, Beep);
    bridge::RegisterHandler(bridge::NM_SHOWFILE, ShowFile);
    bridge::RegisterHandler(bridge::NM_OPENPATH, OpenPath);
    bridge::RegisterHandler(bridge::NM_OPENURL, OpenUrl);
    bridge::RegisterHandler(bridge::NM_DELETEFILE, DeleteFile);
    RegisterSystemHandlers();
    RegisterClipboardHandlers();
    RegisterShellCommandHandler();
}

}  // namespace corvane::services
