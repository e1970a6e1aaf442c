#include "services/files/FileHandlers.h"

#include "bridge/Base64.h"
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/MessageIds.h"
#include "bridge/PayloadGetters.h"
#include "services/files/DirectoryListing.h"
#include "services/files/FileIo.h"
#include "services/files/FileMonitors.h"
#include "services/files/FileText.h"
#include "services/files/Paths.h"

#include <exception>

namespace corvane::services {

namespace {

using bridge::TCorvaneConnector;
using json::Value;

// Empty text when the file cannot be loaded.
std::string ReadBase64(const std::string& fileName) {
    try {
        return bridge::EncodeBase64Lines(ReadWholeFile(fileName));
    } catch (const std::exception&) {
        return {};
    }
}

void HandleStringListLoad(TCorvaneConnector& connector, int, const Value& data) {
    std::string guid, fileName;
    if (!bridge::GetText(&data, "GUID", guid) || guid.empty()) return;
    if (!bridge::GetText(&data, "FileName", fileName)) return;
    fileName = NormalizePath(std::move(fileName));
    // The page always sends both; without them, a text answer as a message.
    bool isString = true, isAsync = true;
    bridge::GetBoolean(&data, "IsString", isString);
    bridge::GetBoolean(&data, "IsAsync", isAsync);

    Value answer = Value::MakeObject();
    if (!IsExistingFile(fileName)) {
        answer.add("GUID", Value::String(guid));
        connector.SendWebMessage(bridge::NM_STRINGLIST_LOAD, std::move(answer));
        return;
    }
    if (isString)
        answer.add("Text", Value::String(DecodeFileText(ReadWholeFile(fileName))));
    else
        answer.add("Bytes", Value::String(ReadBase64(fileName)));
    answer.add("GUID", Value::String(guid));
    if (isAsync)
        connector.SendWebMessage(bridge::NM_STRINGLIST_LOAD, std::move(answer));
    else
        connector.BridgeObject().StoreStringListAnswer(answer);
}

void HandleStringListSave(TCorvaneConnector&, int, const Value& data) {
    std::string fileName, text;
    if (!bridge::GetText(&data, "FileName", fileName)) return;
    fileName = NormalizePath(std::move(fileName));
    if (bridge::GetText(&data, "Text", text)) {
        WriteWholeFile(fileName, text);
        return;
    }
    if (!bridge::GetText(&data, "Bytes", text)) return;
    // Nothing to write leaves the file as it is (and a missing one missing).
    const std::string bytes = bridge::DecodeBase64(text);
    if (!bytes.empty()) WriteWholeFile(fileName, bytes);
}

void HandleFileWatchAdd(TCorvaneConnector& connector, int, const Value& data) {
    TFileMonitors* monitors = connector.FindPart<TFileMonitors>();
    if (!monitors) {
        monitors = &connector.Part<TFileMonitors>();
        monitors->OnChange = [&connector](const std::string& original) {
            Value change = Value::MakeObject();
            change.add("Path", Value::String(original));
            connector.SendWebMessage(bridge::NM_FILEWATCH_CHANGE, std::move(change));
        };
    }
    std::string path;
    if (bridge::GetText(&data, "Path", path)) monitors->Add(path);
}

void HandleFileWatchRemove(TCorvaneConnector& connector, int, const Value& data) {
    TFileMonitors* monitors = connector.FindPart<TFileMonitors>();
    std::string path;
    if (monitors && bridge::GetText(&data, "Path", path)) monitors->Remove(path);
}

void HandleGetFiles(TCorvaneConnector& connector, int, const Value& data) {
    std::string directory;
    if (!bridge::GetText(&data, "Directory", directory)) return;
    Value files = Value::MakeArray();
    for (std::string& file : ListFiles(NormalizePath(std::move(directory)))) files.push(Value::String(std::move(file)));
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
