/*
 * Answers page queries about the running system: the pointer, special paths, the command line and
 * the system version. Each handler builds a JSON object and returns it under the message id it is
 * registered for. Pointer and path answers go through AnswerThroughSlot and so can also be read
 * from the bridge object, while the other two are only sent.
 */
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/MessageIds.h"
#include "bridge/PayloadGetters.h"
#include "platform/Desktop.h"
#include "services/files/CommandLine.h"
#include "services/files/ShellHandlers.h"
#include "services/files/SystemPaths.h"
#include "services/files/SystemVersion.h"

#include <cmath>
#include <cstdint>

namespace corvane::services {

namespace {

// The default rounding mode rounds halves to even.
json::Value Rounded(double coordinate) {
    // So 10.5 gives 10 and 11.5 gives 12. The cast also turns the negative zero that comes from
    // -0.5 into a plain 0.
    return json::Value::Number(static_cast<std::int64_t>(std::nearbyint(coordinate)));
}

void GetCursor(bridge::TCorvaneConnector& connector, int, const json::Value&) {
    // Without a pointer the page still gets its answer.
    const platform::TPointerPosition pointer =
        platform::Desktop().PointerPosition().value_or(platform::TPointerPosition{});
    json::Value answer = json::Value::MakeObject();
    answer.add("X", Rounded(pointer.X));
    answer.add("Y", Rounded(pointer.Y));
    AnswerThroughSlot(connector, bridge::NM_GETCURSOR, std::move(answer));
}

void GetPath(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    std::int32_t pathType = 0;
    // The initial 0 is not a default path type: a message without the field gets no answer.
    if (!bridge::GetInteger(&data, "PathType", pathType)) return;
    json::Value answer = json::Value::MakeObject();
    answer.add("Path", json::Value::String(SpecialPath(pathType)));
    AnswerThroughSlot(connector, bridge::NM_GETPATH, std::move(answer));
}

void AppParams(bridge::TCorvaneConnector& connector, int, const json::Value&) {
    const std::vector<std::string>& arguments = CommandLine();
    json::Value parameters = json::Value::MakeArray();
    for (const std::string& argument : arguments) parameters.push(json::Value::String(argument));
    json::Value answer = json::Value::MakeObject();
    // One less than the length of ParamStr, so that ParamCount is the index of its last entry:
    // three arguments give 2 and the indexes 0 to 2. The size is made signed before the
    // subtraction, so an empty list would give -1 and not wrap round.
    answer.add("ParamCount", json::Value::Number(static_cast<std::int64_t>(arguments.size()) - 1));
    answer.add("ParamStr", std::move(parameters));
    connector.SendWebMessage(bridge::NM_APP_PARAMS, std::move(answer));
}

void GetOsVersion(bridge::TCorvaneConnector& connector, int, const json::Value&) {
    connector.SendWebMessage(bridge::NM_GETOSVERSION, OsVersionAnswer());
}

}  // namespace

// RegisterShellHandlers calls this, as the handlers above are local to this source.
void RegisterSystemHandlers() {
    bridge::RegisterHandler(bridge::NM_GETCURSOR, GetCursor);
    bridge::RegisterHandler(bridge::NM_GETPATH, GetPath);
    bridge::RegisterHandler(bridge::NM_APP_PARAMS, AppParams);
    bridge::RegisterHandler(bridge::NM_GETOSVERSION, GetOsVersion);
}

}  // namespace corvane::services
