/*
 * Serves the page's clipboard messages: storing text, fetching text and asking whether a format is
 * present. Each handler works directly on the platform desktop and keeps nothing itself. The two
 * queries reply through the connector under the same message code they are registered for, while
 * storing sends no reply.
 */
#include "services/desktop/DesktopHandlers.h"

#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Desktop.h"

#include <string>

namespace corvane::services {

namespace {

// A message from which no Text can be read leaves the clipboard as it was.
void ClipboardSet(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string text;
    if (json::GetText(&data, "Text", text)) platform::Desktop().SetClipboardText(text);
}

void ClipboardGet(bridge::TCorvaneConnector& connector, int, const json::Value&) {
    json::Value answer = json::Value::MakeObject();
    answer.add("Text", json::Value::String(platform::Desktop().ClipboardText()));
    connector.SendObjectAnswer(bridge::NM_CLIPBOARD_GET, std::move(answer));
}

// Three formats are text and two an image; other codes never match.
bool HasFormat(std::int32_t format) {
    switch (format) {
        case bridge::NC_TEXT:
        case bridge::NC_METAFILEPICT:
        case bridge::NC_COMPONENT:
            return platform::Desktop().ClipboardHasText();
        case bridge::NC_BITMAP:
        case bridge::NC_PICTURE:
            return platform::Desktop().ClipboardHasImage();
        default:
            return false;
    }
}

void ClipboardFormat(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    std::int32_t format = 0;
    // Without a readable Format no answer is sent at all, whereas an unknown code is still
    // answered, with false.
    if (!json::GetInteger(&data, "Format", format)) return;
    json::Value answer = json::Value::MakeObject();
    answer.add("HasFormat", json::Value::Boolean(HasFormat(format)));
    connector.SendObjectAnswer(bridge::NM_CLIPBOARD_FORMAT, std::move(answer));
}

}  // namespace

void RegisterClipboardHandlers() {
    bridge::RegisterHandler(bridge::NM_CLIPBOARD_SET, ClipboardSet);
    bridge::RegisterHandler(bridge::NM_CLIPBOARD_GET, ClipboardGet);
    bridge::RegisterHandler(bridge::NM_CLIPBOARD_FORMAT, ClipboardFormat);
}

}  // namespace corvane::services
