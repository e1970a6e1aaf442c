#include "services/plugins/PluginLibraries.h"

#include "base/Unicode.h"
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "platform/Application.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace corvane::services {

namespace {

// The calling conventions of page/corvane-plugin.h.
extern "C" {
using TEventCallback = void (*)(std::int32_t eventId, const char16_t* data);
using TRegisterCallback = void (*)(TEventCallback callback);
using TProcedure = void (*)();
using TTextProcedure = void (*)(const char16_t* json);
using TFunction = const char16_t* (*)();
using TTextFunction = const char16_t* (*)(const char16_t* json);
}

// The connector whose page hears library events; its library table owns it.
struct TEventTarget {
    bridge::TCorvaneConnector& Connector;
};

// The library callback carries no context, so it finds its target here: a weak
// handle to the target of the connector that loaded a library with
// "RegisterCallback" last, which expires with that connector's library table.
// Main thread only.
std::weak_ptr<TEventTarget>& EventTarget() {
    static std::weak_ptr<TEventTarget> target;
    return target;
}
// Events raised on any other thread are posted to this one.
std::atomic<std::thread::id> MainThread;

void SendEvent(std::int32_t eventId, std::string data) {
    const std::shared_ptr<TEventTarget> target = EventTarget().lock();
    if (!target) return;
    json::Value event = json::Value::MakeObject();
    event.add("ID", json::Value::Number(eventId));
    event.add("Data", json::Value::String(std::move(data)));
    target->Connector.SendWebMessage(bridge::NM_USER, std::move(event));
}

// A NUL-terminated UTF-16 text from a library; null counts as empty text.
std::string PluginText(const char16_t* text) { return text ? base::Utf16UnitsToUtf8(text) : std::string(); }

// Handed to the libraries. The text is copied before returning; nothing may
// unwind into the library.
extern "C" void HostEventCallback(std::int32_t eventId, const char16_t* data) noexcept {
    try {
        std::string text = PluginText(data);
        if (std::this_thread::get_id() == MainThread.load()) {
            SendEvent(eventId, std::move(text));
        } else {
            // The target is read on arrival, so an event for a page that is gone is dropped.
            platform::Application().PostToMainThread(
                [eventId, text = std::move(text)]() mutable { SendEvent(eventId, std::move(text)); });
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvane: library event %d dropped: %s\n", eventId, error.what());
    }
}

// The libraries a page loaded, by the name it used (letter case counts).
// Released with the connector, which then stops hearing library events; the
// libraries themselves stay loaded until the process ends, since a plug-in's
// own threads may still be running their code.
class TLibraryTable final : public bridge::TConnectorPart {
public:
    static constexpr bridge::TConnectorPartSlot Slot = bridge::TConnectorPartSlot::Libraries;

    explicit TLibraryTable(bridge::TCorvaneConnector& connector)
        : FEventTarget(std::make_shared<TEventTarget>(TEventTarget{connector})) {}

    TLibraryTable(const TLibraryTable&) = delete;
    TLibraryTable& operator=(const TLibraryTable&) = delete;

    // The low 32 bits of the loader's handle, or 0 when the name is taken or
    // the library could not be loaded.
    std::uint32_t Load(const std::string& name) {
        if (FHandles.contains(name)) return 0;
        void* handle = dlopen(name.c_str(), RTLD_LAZY);
        const auto result = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
        if (result == 0) {
            // 0 tells the page nothing was loaded, so nothing may stay loaded.
            if (handle) dlclose(handle);
            return 0;
        }
        FHandles.emplace(name, handle);
        if (const auto registerCallback = reinterpret_cast<TRegisterCallback>(dlsym(handle, "RegisterCallback"))) {
            EventTarget() = FEventTarget;
            registerCallback(HostEventCallback);
        }
        return result;
    }

    void Free(const std::string& name) {
        const auto found = FHandles.find(name);
        if (found == FHandles.end()) return;
        dlclose(found->second);
        FHandles.erase(found);
    }

    // The export of a loaded library, or null.
    void* Export(const std::string& library, const std::string& name) const {
        const auto found = FHandles.find(library);
        return found == FHandles.end() ? nullptr : dlsym(found->second, name.c_str());
    }

private:
    std::shared_ptr<TEventTarget> FEventTarget;
    std::map<std::string, void*> FHandles;
};

void Load(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    TLibraryTable& table = connector.Part<TLibraryTable>();
    std::string name;
    if (!json::GetText(&data, "Name", name)) return;
    json::Value answer = json::Value::MakeObject();
    answer.add("Result", json::Value::Number(static_cast<std::int64_t>(table.Load(name))));
    connector.SendWebMessage(bridge::NM_DLL_LOAD, std::move(answer));
}

void Free(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    TLibraryTable& table = connector.Part<TLibraryTable>();
    std::string name;
    if (json::GetText(&data, "Name", name)) table.Free(name);
}

struct TExportCall {
    void* Address = nullptr;                 // null when the library or the export is missing
    std::optional<std::u16string> Argument;  // "JSON", when the request has it
};

// The export named by the request's `key` in the library named by "Name";
// nothing when the request lacks either key.
std::optional<TExportCall> FindExport(bridge::TCorvaneConnector& connector, const json::Value& data,
                                      const char* key) {
    TLibraryTable& table = connector.Part<TLibraryTable>();
    std::string library, name, json;
    if (!json::GetText(&data, "Name", library) || !json::GetText(&data, key, name)) return std::nullopt;
    TExportCall call{table.Export(library, name), std::nullopt};
    if (json::GetText(&data, "JSON", json)) call.Argument = base::Utf8ToUtf16Units(json);
    return call;
}

void ExecProc(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    const std::optional<TExportCall> call = FindExport(connector, data, "Proc");
    if (!call) return;
    if (call->Address && call->Argument) {
        reinterpret_cast<TTextProcedure>(call->Address)(call->Argument->c_str());
    } else if (call->Address) {
        reinterpret_cast<TProcedure>(call->Address)();
    }
    connector.SendWebMessage(bridge::NM_DLL_EXEC_PROC, json::Value::MakeObject());
}

void ExecFunc(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    const std::optional<TExportCall> call = FindExport(connector, data, "Func");
    if (!call) return;
    std::string result;
    if (call->Address && call->Argument) {
        result = PluginText(reinterpret_cast<TTextFunction>(call->Address)(call->Argument->c_str()));
    } else if (call->Address) {
        result = PluginText(reinterpret_cast<TFunction>(call->Address)());
    }
    json::Value answer = json::Value::MakeObject();
    answer.add("Result", json::Value::String(std::move(result)));
    connector.SendWebMessage(bridge::NM_DLL_EXEC_FUNC, std::move(answer));
}

}  // namespace

void RegisterPluginHandlers() {
    MainThread = std::this_thread::get_id();
    bridge::RegisterHandler(bridge::NM_DLL_LOAD, Load);
    bridge::RegisterHandler(bridge::NM_DLL_FREE, Free);
    bridge::RegisterHandler(bridge::NM_DLL_EXEC_PROC, ExecProc);
    bridge::RegisterHandler(bridge::NM_DLL_EXEC_FUNC, ExecFunc);
}

}  // namespace corvane::services
