#include "services/desktop/DesktopHandlers.h"

#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Desktop.h"

#include <string>

namespace corvane::services {

namespace {

void ClipboardSet(bridge::TCorvaneConnector&, int, const json::Value& data) {
    std::string text;
    if (json::GetText(&data, "Text", text)) platform::Desktop().SetClipboardText(text);
}

void ClipboardGet(bridge::TCorvaneConnector& connector, int, const json::Value&) {
    json::Value answer = json::Value::MakeObject();
    answer.add("Text", json::Value::String(platform::Desktop().ClipboardText()));
    connector.SendObjectAnswer(bridge::NM_CLIPBOARD_GET, std::move(answer));
}

// The page's format codes: text (NC_TEXT, NC_METAFILEPICT, NC_COMPONENT) or
// an image (NC_BITMAP, NC_PICTURE); other codes never match.
bool HasFormat(std::int32_t format) {
    switch (format) {
        case 1:
        case 3:
        case 5:
            return platform::Desktop().ClipboardHasText();
        case 2:
        case 4:
            return platform::Desktop().ClipboardHasImage();
        default:
            return false;
    }
}

void ClipboardFormat(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    std::int32_t format = 0;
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
