/*
 * Handles notifications, pointer queries and file drags for the page, and registers the whole
 * group of desktop services. Handlers read their fields from the message data and call the
 * platform desktop or the connector's window; of those here, only the pointer query sends an
 * answer.
 */
#include "services/desktop/DesktopHandlers.h"

#include "base/Paths.h"
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Desktop.h"
#include "platform/Window.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace corvane::services {

namespace {

void Notification(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string name, title, body;
    // The results of these reads are ignored, so a missing field does not stop the notification.
    json::GetText(&data, "Name", name);
    json::GetText(&data, "Title", title);
    json::GetText(&data, "AlertBody", body);
    platform::Desktop().Notify(name, title, body);
}

// The default rounding mode rounds halves to even.
json::Value Rounded(double coordinate) {
    // So 2.5 becomes 2 and 3.5 becomes 4. Casting alone would cut 2.7 down to 2.
    return json::Value::Number(static_cast<std::int64_t>(std::nearbyint(coordinate)));
}

void GetCursor(bridge::TCorvaneConnector& connector, int, const json::Value&) {
    // Without a pointer the page still gets its answer.
    const platform::TPointerPosition pointer =
        platform::Desktop().PointerPosition().value_or(platform::TPointerPosition{});
    json::Value answer = json::Value::MakeObject();
    answer.add("X", Rounded(pointer.X));
    answer.add("Y", Rounded(pointer.Y));
    connector.SendObjectAnswer(bridge::NM_GETCURSOR, std::move(answer));
}

// The drop is the receiver's business: nothing is reported to the page.
void StartDrag(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    std::string path;
    if (!json::GetText(&data, "Path", path)) return;
    // A connector without an owner window ignores the request.
    if (platform::IWindow* window = connector.OwnerWindow()) window->StartFileDrag(base::NormalizePath(std::move(path)));
}

}  // namespace

// Also registers the clipboard, menu, hot key and tray handlers, so one call here covers them all.
void RegisterDesktopHandlers() {
    bridge::RegisterHandler(bridge::NM_NOTIFICATION, Notification);
    bridge::RegisterHandler(bridge::NM_STARTDRAG, StartDrag);
    bridge::RegisterHandler(bridge::NM_GETCURSOR, GetCursor);
    RegisterClipboardHandlers();
    RegisterMenuHandlers();
    RegisterHotKeyHandlers();
    RegisterTrayHandlers();
}

}  // namespace corvane::services
