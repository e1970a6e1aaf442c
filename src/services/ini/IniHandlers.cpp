/*
 * Carries out the page's requests on INI files and answers the ones that ask something. Each
 * handler passes a lambda to WithIniFile, which opens the named file, runs the lambda on the
 * in-memory copy and then has the copy written back. No copy outlives its request, so each one
 * sees the file as it is on disk at that moment. Reads and existence checks send their answer from
 * inside the lambda; writes and deletions send none. The request's "Type" code selects the
 * conversion, which ReadValue and WriteValue leave mostly to the typed functions of IniValues.
 */
#include "services/ini/IniHandlers.h"

#include "base/Paths.h"
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/DateTimeText.h"
#include "json/PayloadGetters.h"
#include "services/ini/IniFile.h"
#include "services/ini/IniValues.h"
#include "services/ini/LocaleForms.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::services {

namespace {

using json::GetText;
using json::Value;

// Keeps the order of the texts; an empty list becomes an empty array, so a list answer still has
// its "Value".
Value TextArray(const std::vector<std::string>& texts) {
    Value array = Value::MakeArray();
    for (const std::string& text : texts) array.push(Value::String(text));
    return array;
}

// Starts an answer with the request's own "GUID" copied into it. A request without one gets an
// answer without one.
Value AnswerWithGuid(const Value& data) {
    Value answer = Value::MakeObject();
    if (std::string guid; GetText(&data, "GUID", guid)) answer.add("GUID", Value::String(guid));
    return answer;
}

// Opens the file the request names, lets `operation` work on it and writes it
// back if it changed. A request without "FileName" is ignored.
template <typename Operation>
void WithIniFile(const Value& data, Operation operation) {
    std::string fileName;
    if (!GetText(&data, "FileName", fileName)) return;
    // Normalizing comes before opening, so reading and writing back use the same path. The
    // constructor throws when an existing file cannot be read, and the operation then does not
    // run.
    TIniFile ini(base::NormalizePath(std::move(fileName)));
    operation(ini);
    // Reached only when the operation returns. If it throws, the changed copy is dropped and the
    // file on disk stays as it was.
    ini.UpdateFile();
}

// The value of a read, or nothing for an unknown type; the bytes kind also
// adds "Result" to the answer. Throws when a date-time "Default" is missing or
// no ISO text.
std::optional<Value> ReadValue(const TIniFile& ini, int type, const Value& data, const std::string& section,
                               const std::string& key, Value& answer) {
    // The three date-time kinds share one path and differ only in the form, so they are handled
    // before the switch.
    if (const std::optional<TDateTimeForm> form = DateTimeFormOf(type)) {
        std::string defaultText;
        GetText(&data, "Default", defaultText);
        // The default is converted before the key is looked up, so a bad "Default" throws even
        // when the key holds a good value.
        const json::TDateTime defaultValue = json::TextToDateTime(defaultText);
        return Value::String(json::DateTimeToText(ReadDateTime(ini, section, key, *form, defaultValue)));
    }
    switch (type) {
        case bridge::IR_BOOL: {
            // The getter's result is ignored here and in the cases below: the initial value is
            // meant to stand when the request brings no usable "Default".
            bool defaultValue = false;
            json::GetBoolean(&data, "Default", defaultValue);
            return Value::Boolean(ReadBool(ini, section, key, defaultValue));
        }
        case bridge::IR_FLOAT: {
            double defaultValue = 0;
            json::GetDouble(&data, "Default", defaultValue);
            // Goes through JsonNumber, so the answer has a "." whatever separator the file uses.
            return JsonNumber(ReadFloat(ini, section, key, defaultValue));
        }
        case bridge::IR_INT64: {
            std::int64_t defaultValue = 0;
            json::GetLargeInteger(&data, "Default", defaultValue);
            return Value::Number(ReadInt64(ini, section, key, defaultValue));
        }
        case bridge::IR_INTEGER: {
            std::int32_t defaultValue = 0;
            json::GetInteger(&data, "Default", defaultValue);
            return Value::Number(ReadInteger(ini, section, key, defaultValue));
        }
        case bridge::IR_STRING: {
            std::string defaultValue;
            GetText(&data, "Default", defaultValue);
            return Value::String(ini.ReadString(section, key, defaultValue));
        }
        case bridge::IR_BINARY_STREAM: {
            // "Result" counts the decoded bytes, not the hexadecimal digits: a stored "4F4B"
            // answers 2 with the value "OK". This kind takes no "Default"; a missing key gives 0
            // and an empty text.
            const std::string bytes = ReadBinary(ini, section, key);
            answer.add("Result", Value::Number(static_cast<std::int64_t>(bytes.size())));
            return Value::String(bytes);
        }
        case bridge::IR_SECTION: return TextArray(ini.ReadSection(section));
        case bridge::IR_SECTIONS: return TextArray(ini.ReadSections());
        case bridge::IR_SECTION_VALUES: return TextArray(ini.ReadSectionValues(section));
        case bridge::IR_SUBSECTIONS: {
            bool recurse = false;
            // Without a "Recurse" flag the answer is an empty list; neither depth is assumed.
            if (!json::GetBoolean(&data, "Recurse", recurse)) return TextArray({});
            return TextArray(ini.ReadSubSections(section, recurse));
        }
        // HandleRead then sends the answer with "Type" but without "Value".
        default: return std::nullopt;
    }
}

// Writes "Value" as `type`; nothing for a missing or unconvertible value or a
// type that cannot be written. Throws when a date-time "Value" is no ISO text.
void WriteValue(TIniFile& ini, int type, const Value& data, const std::string& section, const std::string& key) {
    // True means the type was dealt with, even if nothing was written. The switch below therefore
    // sees only the types that WriteSharedValue does not know.
    if (WriteSharedValue(ini, section, key, type, DateTimeFormOf(type), data)) return;
    switch (type) {
        // WriteInteger takes 64 bits, so the value is stored without narrowing.
        case bridge::IR_INT64:
            if (std::int64_t value = 0; json::GetLargeInteger(&data, "Value", value))
                WriteInteger(ini, section, key, value);
            break;
        case bridge::IR_BINARY_STREAM:
            if (std::string value; GetText(&data, "Value", value)) WriteBinary(ini, section, key, value);
            break;
        default: break;
    }
}

// Answers each request that names a file, even one without "Type", unless something throws on the
// way. The lambda takes the file as const, so the write-back that follows finds nothing changed.
void HandleRead(bridge::TCorvaneConnector& connector, int messageId, const Value& data) {
    WithIniFile(data, [&](const TIniFile& ini) {
        std::string section;
        std::string key;
        // Missing names stay empty and do not stop the read, because some kinds need fewer of
        // them: IR_SECTIONS uses neither, IR_SECTION only the section.
        GetText(&data, "Section", section);
        GetText(&data, "NameOrIdent", key);
        Value answer = AnswerWithGuid(data);
        if (std::int32_t type = 0; json::GetInteger(&data, "Type", type)) {
            answer.add("Type", Value::Number(type));
            // ReadValue may add "Result" to the answer itself, so for the bytes kind that member
            // is added before "Value".
            if (std::optional<Value> value = ReadValue(ini, type, data, section, key, answer))
                answer.add("Value", std::move(*value));
        }
        connector.SendWebMessage(messageId, std::move(answer));
    });
}

// Sends no answer, so the connector and the message id are unnamed; they are there because all
// handlers share one signature.
void HandleWrite(bridge::TCorvaneConnector&, int, const Value& data) {
    WithIniFile(data, [&](TIniFile& ini) {
        std::string section;
        std::string key;
        GetText(&data, "Section", section);
        GetText(&data, "NameOrIdent", key);
        if (std::int32_t type = 0; json::GetInteger(&data, "Type", type)) WriteValue(ini, type, data, section, key);
    });
}

void HandleDeleteKey(bridge::TCorvaneConnector&, int, const Value& data) {
    WithIniFile(data, [&](TIniFile& ini) {
        std::string section;
        std::string key;
        // Both names must be present. Deleting a key that is not there leaves the copy unmodified,
        // and the file is then not rewritten.
        if (GetText(&data, "Section", section) && GetText(&data, "NameOrIdent", key)) ini.DeleteKey(section, key);
    });
}

void HandleEraseSection(bridge::TCorvaneConnector&, int, const Value& data) {
    WithIniFile(data, [&](TIniFile& ini) {
        // Takes the section with all its keys; an unknown section changes nothing.
        if (std::string section; GetText(&data, "Section", section)) ini.EraseSection(section);
    });
}

// A request without "Section" finds no section.
void HandleSectionExists(bridge::TCorvaneConnector& connector, int messageId, const Value& data) {
    WithIniFile(data, [&](const TIniFile& ini) {
        std::string section;
        // The lookup runs only when the name was read. A file that does not exist opens as an
        // empty copy, so the answer is then false, not an error.
        const bool exists = GetText(&data, "Section", section) && ini.SectionExists(section);
        Value answer = AnswerWithGuid(data);
        answer.add("Result", Value::Boolean(exists));
        connector.SendWebMessage(messageId, std::move(answer));
    });
}

// A request without "Section" or "NameOrIdent" finds no value.
void HandleValueExists(bridge::TCorvaneConnector& connector, int messageId, const Value& data) {
    WithIniFile(data, [&](const TIniFile& ini) {
        std::string section;
        std::string key;
        // The checks run left to right and stop at the first failure, so ValueExists gets both
        // names or is not called.
        const bool exists =
            GetText(&data, "Section", section) && GetText(&data, "NameOrIdent", key) && ini.ValueExists(section, key);
        Value answer = AnswerWithGuid(data);
        answer.add("Result", Value::Boolean(exists));
        connector.SendWebMessage(messageId, std::move(answer));
    });
}

}  // namespace

// Run this before the first INI message is dispatched. The result of LocaleForms is dropped on
// purpose: the call is made for its effect.
void RegisterIniHandlers() {
    // Typed values keep the locale forms the process found at start.
    LocaleForms();
    // Reads and the two existence checks answer the page; the other three handlers finish
    // silently.
    bridge::RegisterHandler(bridge::NM_INI_READ, HandleRead);
    bridge::RegisterHandler(bridge::NM_INI_WRITE, HandleWrite);
    bridge::RegisterHandler(bridge::NM_INI_DELETE_KEY, HandleDeleteKey);
    bridge::RegisterHandler(bridge::NM_INI_ERASE_SECTION, HandleEraseSection);
    bridge::RegisterHandler(bridge::NM_INI_SECTION_EXISTS, HandleSectionExists);
    bridge::RegisterHandler(bridge::NM_INI_VALUE_EXISTS, HandleValueExists);
}

}  // namespace corvane::services
