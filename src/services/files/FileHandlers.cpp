/*
 * Answers page messages that load and save whole files, list a folder and watch paths for changes.
 * Each handler reads its fields from the message's JSON and returns without an answer when a
 * needed one is missing. Load, save and listing normalize the path here, while a watched path goes
 * to TFileMonitors as sent, because a change has to report the original spelling. The monitors are
 * a part of the connector, made by the first watch request, and their change event sends messages
 * back through that same connector.
 */
#include "services/files/FileHandlers.h"

#include "base/FileIo.h"
#include "base/Paths.h"
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/Base64.h"
#include "json/PayloadGetters.h"
#include "services/files/DirectoryListing.h"
#include "services/files/FileMonitors.h"
#include "services/files/FileText.h"

#include <exception>
#include <string_view>

namespace corvane::services {

namespace {

using bridge::TCorvaneConnector;
using json::Value;

// Empty text when the file cannot be loaded.
std::string ReadBase64(const std::string& fileName) {
    // The read can still fail after the handler's existence test, for example when the file has
    // gone since or may not be read.
    try {
        return json::EncodeBase64Lines(base::ReadWholeFile(fileName));
    } catch (const std::exception&) {
        return {};
    }
}

void HandleStringListLoad(TCorvaneConnector& connector, int, const Value& data) {
    std::string guid, fileName;
    if (!json::GetText(&data, "GUID", guid) || guid.empty()) return;
    if (!json::GetText(&data, "FileName", fileName)) return;
    fileName = base::NormalizePath(std::move(fileName));
    // The page always sends both; without them, a text answer as a message.
    bool isString = true, isAsync = true;
    json::GetBoolean(&data, "IsString", isString);
    json::GetBoolean(&data, "IsAsync", isAsync);

    Value answer = Value::MakeObject();
    // A missing file is answered with the GUID alone, so the page sees neither Text nor Bytes.
    if (!base::IsExistingFile(fileName)) {
        answer.add("GUID", Value::String(guid));
        connector.SendWebMessage(bridge::NM_STRINGLIST_LOAD, std::move(answer));
        return;
    }
    // Text goes through DecodeFileText, which drops a byte-order mark and converts UTF-16; Bytes
    // carries the file's content unchanged.
    if (isString)
        answer.add("Text", Value::String(DecodeFileText(base::ReadWholeFile(fileName))));
    else
        answer.add("Bytes", Value::String(ReadBase64(fileName)));
    answer.add("GUID", Value::String(guid));
    if (isAsync)
        connector.SendWebMessage(bridge::NM_STRINGLIST_LOAD, std::move(answer));
    else
        connector.BridgeObject().StoreStringListAnswer(answer);
}

// Text wins when a message holds both Text and Bytes. An empty Text is still written, whereas
// empty Bytes leave the file alone.
void HandleStringListSave(TCorvaneConnector&, int, const Value& data) {
    std::string fileName, text;
    if (!json::GetText(&data, "FileName", fileName)) return;
    fileName = base::NormalizePath(std::move(fileName));
    if (json::GetText(&data, "Text", text)) {
        base::WriteWholeFile(fileName, text);
        return;
    }
    // A string is decoded where it stands: large payloads are not copied first.
    const Value* base64 = nullptr;
    // The decoding below relies on base64 staying null when GetStringValue fails, and then reads
    // the copy in `text`.
    if (!json::GetStringValue(&data, "Bytes", base64) && !json::GetText(&data, "Bytes", text)) return;
    // Nothing to write leaves the file as it is (and a missing one missing).
    const std::string bytes = json::DecodeBase64(base64 ? std::string_view(base64->text()) : std::string_view(text));
    if (!bytes.empty()) base::WriteWholeFile(fileName, bytes);
}

void HandleFileWatchAdd(TCorvaneConnector& connector, int, const Value& data) {
    TFileMonitors* monitors = connector.FindPart<TFileMonitors>();
    if (!monitors) {
        monitors = &connector.Part<TFileMonitors>();
        // Set only when the part is created, so later requests keep the same event. The captured
        // reference holds because the monitors go with their connector.
        monitors->OnChange = [&connector](const std::string& original) {
            Value change = Value::MakeObject();
            change.add("Path", Value::String(original));
            connector.SendWebMessage(bridge::NM_FILEWATCH_CHANGE, std::move(change));
        };
    }
    std::string path;
    if (json::GetText(&data, "Path", path)) monitors->Add(path);
}

void HandleFileWatchRemove(TCorvaneConnector& connector, int, const Value& data) {
    // Looks the part up without creating it, so a removal on a page that never watched anything
    // starts no timer.
    TFileMonitors* monitors = connector.FindPart<TFileMonitors>();
    std::string path;
    if (monitors && json::GetText(&data, "Path", path)) monitors->Remove(path);
}

void HandleGetFiles(TCorvaneConnector& connector, int, const Value& data) {
    std::string directory;
    if (!json::GetText(&data, "Directory", directory)) return;
    Value files = Value::MakeArray();
    // The list is a temporary that the loop keeps alive, so its strings can be moved out. An empty
    // folder still gets an answer, with an empty array.
    for (std::string& file : ListFiles(base::NormalizePath(std::move(directory)))) files.push(Value::String(std::move(file)));
    Value answer = Value::MakeObject();
    answer.add("Files", std::move(files));
    connector.SendWebMessage(bridge::NM_GETFILES, std::move(answer));
}

}  // namespace

void RegisterFileHandlers() {
    bridge::RegisterHandler(bridge::NM_STRINGLIST_LOAD, HandleStringListLoad);
    bridge::RegisterHandler(bridge::NM_STRINGLIST_SAVE, HandleStringListSave);
    bridge::RegisterHandler(bridge::NM_FILEWATCH_ADD, HandleFileWatchAdd);
    bridge::RegisterHandler(bridge::NM_FILEWATCH_REMOVE, HandleFileWatchRemove);
    bridge::RegisterHandler(bridge::NM_GETFILES, HandleGetFiles);
}

}  // namespace corvane::services
