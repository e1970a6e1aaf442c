/*
 * Carries out page messages that ring the terminal bell, show paths or links through the
 * platform's opener, and delete files. These handlers send no answer, and a message whose "Path"
 * cannot be read does nothing. Paths go through base::NormalizePath first, except in OpenUrl,
 * which passes its text on unchanged as a URI or a local path.
 */
#include "services/system/SystemHandlers.h"

#include "base/Paths.h"
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Application.h"

#include <unistd.h>

#include <cctype>
#include <string>

namespace corvane::services {

namespace {

void Beep(bridge::TCorvaneConnector&, int, const json::Value&) {
    static constexpr char Bell = '\a';
    // Standard error is preferred, then standard output. With neither on a terminal nothing is
    // written, so the bell byte does not end up in a redirected file or pipe.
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
    const std::size_t colon = text.find(':');
    // "mailto:x" passes; ":x" has nothing before the colon, and "./a:b" does not begin with a
    // letter.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        // The cast matters: std::isalnum is undefined for the negative values a plain char can
        // hold.
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

void ShowFile(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string path;
    if (!json::GetText(&data, "Path", path)) return;
    path = base::NormalizePath(std::move(path));
    const std::size_t slash = path.rfind('/');
    // Opens the containing folder, not the file: "/docs/a.txt" gives "/docs/". Keeping the slash
    // lets "/a.txt" give "/" instead of an empty path, while a bare file name opens nothing.
    OpenLocal(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

void OpenPath(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string path;
    if (json::GetText(&data, "Path", path)) OpenLocal(base::NormalizePath(std::move(path)));
}

void OpenUrl(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string target;
    if (!json::GetText(&data, "Path", target)) return;
    if (HasUriScheme(target)) {
        platform::Application().Opener().OpenUri(target);
    } else {
        OpenLocal(target);
    }
}

void DeleteFile(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string path;
    // unlink never removes a directory; the outcome is not reported.
    if (json::GetText(&data, "Path", path)) unlink(base::NormalizePath(std::move(path)).c_str());
}

}  // namespace

void RegisterSystemHandlers() {
    bridge::RegisterHandler(bridge::NM_BEEP, Beep);
    bridge::RegisterHandler(bridge::NM_SHOWFILE, ShowFile);
    bridge::RegisterHandler(bridge::NM_OPENPATH, OpenPath);
    bridge::RegisterHandler(bridge::NM_OPENURL, OpenUrl);
    bridge::RegisterHandler(bridge::NM_DELETEFILE, DeleteFile);
    RegisterSystemQueryHandlers();
    RegisterShellCommandHandler();
}

}  // namespace corvane::services
