/*
 * Answers page messages that treat INI files as registry keys. Opening a key adds a record under
 * the page's GUID to the connector's TCorvaneRegistries part; the value messages find it again
 * through OpenValueTarget, which checks that the file is open and the access fits. Creating,
 * deleting and testing a key work on the file by its path and need no handle. A message whose GUID
 * cannot be read is dropped without an answer.
 */
#include "services/registry/RegistryHandlers.h"

#include "base/FileIo.h"
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/DateTimeText.h"
#include "json/PayloadGetters.h"
#include "services/ini/IniValues.h"
#include "services/ini/LocaleForms.h"
#include "services/registry/RegistryStore.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace corvane::services {

namespace {

using json::GetText;
using bridge::TCorvaneConnector;
using json::Value;

Value GuidAnswer(const std::string& guid) {
    Value answer = Value::MakeObject();
    answer.add("GUID", Value::String(guid));
    return answer;
}

// Replies under the id the handler was called with, unlike Reject, which has a fixed one.
void Answer(TCorvaneConnector& connector, int messageId, const std::string& guid, bool result) {
    Value answer = GuidAnswer(guid);
    answer.add("Result", Value::Boolean(result));
    connector.SendWebMessage(messageId, std::move(answer));
}

// Carries the GUID alone, so an unknown handle, a closed key and a forbidden access look the same
// to the page.
void Reject(TCorvaneConnector& connector, const std::string& guid) {
    connector.SendWebMessage(bridge::NM_REG_OP_REJECT, GuidAnswer(guid));
}

// A connector without the part has opened no key yet, which counts as an unknown handle. The
// pointer leads into the part's vector, so it must not be kept across an Add or Remove.
TCorvaneRegistryRec* FindRecord(TCorvaneConnector& connector, const std::string& guid) {
    TCorvaneRegistries* registries = connector.FindPart<TCorvaneRegistries>();
    return registries ? registries->Find(guid) : nullptr;
}

// The record of a handle whose key file is open and whose access code is not
// the forbidden one, or null after message 80 went out.
TCorvaneRegistryRec* UsableRecord(TCorvaneConnector& connector, const std::string& guid,
                                  std::optional<std::uint32_t> forbiddenAccess) {
    TCorvaneRegistryRec* record = FindRecord(connector, guid);
    // The access test is equality, not a bit test: a handle is refused when its code is exactly
    // the forbidden one, and a code that combines it with further bits passes. An empty optional
    // equals no code, so passing std::nullopt lifts the restriction.
    if (record && record->Registry && record->Access != forbiddenAccess) return record;
    Reject(connector, guid);
    return nullptr;
}

// A value message's handle ("GUID", usable as UsableRecord says) and value
// name ("NameOrIdent"); nothing without a GUID or after message 80 went out.
struct TValueTarget {
    std::string Guid;
    // Borrowed from the connector's list, and non-null in a target that OpenValueTarget returns.
    TCorvaneRegistryRec* Record;
    std::string Name;
};

std::optional<TValueTarget> OpenValueTarget(TCorvaneConnector& connector, const Value& data,
                                            std::optional<std::uint32_t> forbiddenAccess) {
    std::string guid;
    if (!GetText(&data, "GUID", guid)) return std::nullopt;
    TCorvaneRegistryRec* record = UsableRecord(connector, guid, forbiddenAccess);
    if (!record) return std::nullopt;
    // The getter's result is not checked, so a message without a name still goes on.
    std::string name;
    GetText(&data, "NameOrIdent", name);
    return TValueTarget{std::move(guid), record, std::move(name)};
}

// The key file named by "Key", or nothing for a name the store refuses.
std::optional<std::string> KeyFileOf(const std::string& keyPath) {
    const std::optional<std::string> name = RegistryKeyName(keyPath);
    return name ? std::optional(RegistryKeyFile(*name)) : std::nullopt;
}

// Type 9 answers the stored length, then exactly "BufferSize" bytes.
std::optional<Value> ReadBytes(const TIniFile& ini, const std::string& section, const std::string& name,
                               const Value& data) {
    std::int32_t bufferSize = 0;
    // Without a usable size there is no array, and HandleRead then answers without "Value".
    if (!json::GetInteger(&data, "BufferSize", bufferSize) || bufferSize < 0) return std::nullopt;
    const std::string bytes = ReadBinary(ini, section, name);
    Value array = Value::MakeArray();
    // The stored length goes first, so the page can tell padding from data and notice a cut. With
    // bytes 1, 2, 3 stored, a "BufferSize" of 5 gives [3, 1, 2, 3, 0, 0] and a size of 2 gives [3,
    // 1, 2].
    array.push(Value::Number(static_cast<std::int64_t>(bytes.size())));
    for (std::int32_t i = 0; i < bufferSize; ++i) {
        const auto byte = static_cast<std::size_t>(i) < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
        array.push(Value::Number(std::int64_t{byte}));
    }
    return array;
}

std::optional<Value> ReadRegistryValue(const TIniFile& ini, const std::string& section, const std::string& name,
                                       int type, const Value& data) {
    // Date and time types are settled before the switch, with the current time as the fallback, so
    // repeated reads of an absent value can differ. The types in the switch fall back to fixed
    // values.
    if (const std::optional<TDateTimeForm> form = DateTimeFormOf(type))
        return Value::String(json::DateTimeToText(ReadDateTime(ini, section, name, *form, json::Now())));
    switch (type) {
        case bridge::IR_BOOL: return Value::Boolean(ReadBool(ini, section, name, false));
        case bridge::IR_FLOAT:
        case bridge::IR_CURRENCY: return JsonNumber(ReadFloat(ini, section, name, 0));
        case bridge::IR_INTEGER: return Value::Number(ReadInteger(ini, section, name, 0));
        case bridge::IR_STRING: return Value::String(ini.ReadString(section, name, ""));
        case bridge::IR_BINARY_STREAM: return ReadBytes(ini, section, name, data);
        // An unlisted type is no refusal: HandleRead still answers with the GUID and the type,
        // just without "Value".
        default: return std::nullopt;
    }
}

// A currency value is written in the date-and-time form and read back as a
// decimal number; pages know it that way.
std::optional<TDateTimeForm> WrittenDateTimeForm(int type) {
    return type == bridge::IR_CURRENCY ? std::optional(TDateTimeForm::DateTime) : DateTimeFormOf(type);
}

// Nothing is written for a missing or unconvertible "Value" or a type that
// cannot be written. Throws when a date-time "Value" is no ISO text.
void WriteRegistryValue(TIniFile& ini, const std::string& section, const std::string& name, int type,
                        const Value& data) {
    // Expand strings take the plain string's path through WriteSharedValue. The date-time form
    // below is still chosen by the type as the page sent it.
    const int sharedType = type == bridge::IR_EXPAND_STRING ? bridge::IR_STRING : type;
    // True means the value has been dealt with; of the types left over, binary is the one handled
    // here.
    if (WriteSharedValue(ini, section, name, sharedType, WrittenDateTimeForm(type), data)) return;
    if (type != bridge::IR_BINARY_STREAM) return;
    // A "BufferSize" beyond the array stores the array.
    std::vector<std::uint8_t> bytes;
    std::int32_t bufferSize = 0;
    if (json::GetBytes(&data, "Value", bytes) && json::GetInteger(&data, "BufferSize", bufferSize) &&
        bufferSize >= 0) {
        // The sign had to be checked before this cast: -1 would become a huge size and let the
        // whole array through. Four bytes with a "BufferSize" of 2 store the first two.
        bytes.resize(std::min(bytes.size(), static_cast<std::size_t>(bufferSize)));
        WriteBinary(ini, section, name, std::string(bytes.begin(), bytes.end()));
    }
}

void HandleKeyOpen(TCorvaneConnector& connector, int messageId, const Value& data) {
    std::string guid;
    if (!GetText(&data, "GUID", guid)) return;
    // Part returns a reference where FindPart may return null, so opening is the step that works
    // on a connector without any handles.
    TCorvaneRegistries& registries = connector.Part<TCorvaneRegistries>();
    // A handle opens once; it must be destroyed before it opens again.
    if (registries.Find(guid)) {
        Answer(connector, messageId, guid, false);
        return;
    }
    // The record starts out closed and gets a file if the checks below pass; it is added to the
    // list in either case.
    TCorvaneRegistryRec record{guid, nullptr, kAccessNotGiven, ""};
    // The signed number is reinterpreted as unsigned: an "Access" of -1 becomes 0xFFFFFFFF, which
    // equals kAccessNotGiven and so forbids nothing.
    if (std::int32_t access = 0; json::GetInteger(&data, "Access", access))
        record.Access = static_cast<std::uint32_t>(access);
    std::string keyPath;
    bool canCreate = false;
    // Both fields are required. Without a readable "CanCreate" the open fails even when the key
    // file exists.
    if (GetText(&data, "Key", keyPath) && json::GetBoolean(&data, "CanCreate", canCreate)) {
        if (const std::optional<std::string> name = RegistryKeyName(keyPath)) {
            const std::string keyFile = RegistryKeyFile(*name);
            if (canCreate || base::IsExistingFile(keyFile)) {
                record.Registry = std::make_unique<TIniFile>(keyFile);
                record.Section = *name;
            }
        }
    }
    // Must be taken before the move below, which leaves record.Registry null.
    const bool opened = record.Registry != nullptr;
    // A failed open occupies its GUID too. Value messages on it are rejected, and a second open
    // answers false until the page destroys the handle.
    registries.Add(std::move(record));
    Answer(connector, messageId, guid, opened);
}

void HandleKeyClose(TCorvaneConnector& connector, int messageId, const Value& data) {
    std::string guid;
    if (!GetText(&data, "GUID", guid)) return;
    // The record stays in the list without its file, so the GUID is not free for another open. An
    // unknown handle is answered like a closed one. If writing the file back throws, the answer
    // below is not sent.
    if (TCorvaneRegistryRec* record = FindRecord(connector, guid))
        connector.FindPart<TCorvaneRegistries>()->CloseKey(*record);
    connector.SendWebMessage(messageId, GuidAnswer(guid));
}

// Writes pending changes back, as closing does, and also frees the GUID for a new open. The page
// gets no answer.
void HandleDestroy(TCorvaneConnector& connector, int, const Value& data) {
    std::string guid;
    if (!GetText(&data, "GUID", guid)) return;
    if (TCorvaneRegistryRec* record = FindRecord(connector, guid))
        connector.FindPart<TCorvaneRegistries>()->Remove(*record);
}

void HandleRead(TCorvaneConnector& connector, int messageId, const Value& data) {
    // A handle opened with exactly KEY_WRITE may not read.
    const std::optional<TValueTarget> target = OpenValueTarget(connector, data, bridge::KEY_WRITE);
    if (!target) return;
    const TCorvaneRegistryRec& record = *target->Record;
    Value answer = GuidAnswer(target->Guid);
    // Without a readable "Type" the page still gets an answer, holding nothing but the GUID.
    if (std::int32_t type = 0; json::GetInteger(&data, "Type", type)) {
        answer.add("Type", Value::Number(type));
        if (std::optional<Value> value = ReadRegistryValue(*record.Registry, record.Section, target->Name, type, data))
            answer.add("Value", std::move(*value));
    }
    connector.SendWebMessage(messageId, std::move(answer));
}

// Writes stay in the handle's copy until the handle is closed or freed.
void HandleWrite(TCorvaneConnector& connector, int, const Value& data) {
    // The page hears of a refusal but not of success: a write that goes through sends nothing.
    const std::optional<TValueTarget> target = OpenValueTarget(connector, data, bridge::KEY_READ);
    if (!target) return;
    if (std::int32_t type = 0; json::GetInteger(&data, "Type", type))
        WriteRegistryValue(*target->Record->Registry, target->Record->Section, target->Name, type, data);
}

void HandleValueDelete(TCorvaneConnector& connector, int messageId, const Value& data) {
    const std::optional<TValueTarget> target = OpenValueTarget(connector, data, bridge::KEY_READ);
    if (!target) return;
    const TCorvaneRegistryRec& record = *target->Record;
    // What the INI file calls a key is a registry value here; the registry key is the file and its
    // one section.
    Answer(connector, messageId, target->Guid, record.Registry->DeleteKey(record.Section, target->Name));
}

// Access codes do not restrict this question.
void HandleValueExists(TCorvaneConnector& connector, int messageId, const Value& data) {
    const std::optional<TValueTarget> target = OpenValueTarget(connector, data, std::nullopt);
    if (!target) return;
    const TCorvaneRegistryRec& record = *target->Record;
    Answer(connector, messageId, target->Guid, record.Registry->ValueExists(record.Section, target->Name));
}

void HandleKeyCreate(TCorvaneConnector& connector, int messageId, const Value& data) {
    std::string guid;
    if (!GetText(&data, "GUID", guid)) return;
    bool exists = false;
    if (std::string keyPath; GetText(&data, "Key", keyPath)) {
        if (const std::optional<std::string> keyFile = KeyFileOf(keyPath)) {
            // Appending never empties a file that appeared meanwhile.
            if (!base::IsExistingFile(*keyFile)) std::ofstream(*keyFile, std::ios::app).close();
            // The disk is asked again instead of the stream, so a key that was already there
            // counts as success and a failed creation gives false.
            exists = base::IsExistingFile(*keyFile);
        }
    }
    Answer(connector, messageId, guid, exists);
}

// Open handles on the key keep their copy and write it back when released.
void HandleKeyDelete(TCorvaneConnector& connector, int messageId, const Value& data) {
    std::string guid;
    if (!GetText(&data, "GUID", guid)) return;
    // Stays false for an unreadable or refused key name, and also when unlink fails, as it does
    // for a file that does not exist.
    bool removed = false;
    if (std::string keyPath; GetText(&data, "Key", keyPath)) {
        // unlink, unlike std::remove, leaves a directory of that name alone.
        if (const std::optional<std::string> keyFile = KeyFileOf(keyPath)) removed = ::unlink(keyFile->c_str()) == 0;
    }
    Answer(connector, messageId, guid, removed);
}

void HandleKeyExists(TCorvaneConnector& connector, int messageId, const Value& data) {
    std::string guid;
    if (!GetText(&data, "GUID", guid)) return;
    std::string keyPath;
    GetText(&data, "Key", keyPath);
    const std::optional<std::string> keyFile = KeyFileOf(keyPath);
    // A refused name answers false here, not with message 80, which is kept for handles.
    Answer(connector, messageId, guid, keyFile && base::IsExistingFile(*keyFile));
}

}  // namespace

void RegisterRegistryHandlers() {
    // Typed values keep the locale forms the process found at start.
    LocaleForms();
    // The handlers hold no state of their own. Handles live in the connector passed to the call,
    // so registering once serves every connector.
    bridge::RegisterHandler(bridge::NM_REG_READ, HandleRead);
    bridge::RegisterHandler(bridge::NM_REG_WRITE, HandleWrite);
    bridge::RegisterHandler(bridge::NM_REG_KEY_CREATE, HandleKeyCreate);
    bridge::RegisterHandler(bridge::NM_REG_KEY_DELETE, HandleKeyDelete);
    bridge::RegisterHandler(bridge::NM_REG_VALUE_DELETE, HandleValueDelete);
    bridge::RegisterHandler(bridge::NM_REG_KEY_OPEN, HandleKeyOpen);
    bridge::RegisterHandler(bridge::NM_REG_KEY_CLOSE, HandleKeyClose);
    bridge::RegisterHandler(bridge::NM_REG_DESTROY, HandleDestroy);
    bridge::RegisterHandler(bridge::NM_REG_KEY_EXISTS, HandleKeyExists);
    bridge::RegisterHandler(bridge::NM_REG_VALUE_EXISTS, HandleValueExists);
}

}  // namespace corvane::services
