/*
 * Answers three queries from the page: a well-known path, the program's command line and the
 * operating system version. RegisterSystemQueryHandlers ties each message number to its function.
 * The handlers share no state and ignore their integer argument; each builds a JSON answer and
 * sends it through the connector that asked.
 */
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "services/system/CommandLine.h"
#include "services/system/SystemHandlers.h"
#include "services/system/SystemPaths.h"
#include "services/system/SystemVersion.h"

#include <cstdint>

namespace corvane::services {

namespace {

void GetPath(bridge::TCorvaneConnector& connector, int, const json::Value& data) {
    std::int32_t pathType = 0;
    // Without a readable PathType no answer goes out, whereas an unknown type is answered with an
    // empty Path.
    if (!json::GetInteger(&data, "PathType", pathType)) return;
    json::Value answer = json::Value::MakeObject();
    answer.add("Path", json::Value::String(SpecialPath(pathType)));
    connector.SendObjectAnswer(bridge::NM_GETPATH, std::move(answer));
}

void AppParams(bridge::TCorvaneConnector& connector, int, const json::Value&) {
    const std::vector<std::string>& arguments = CommandLine();
    json::Value parameters = json::Value::MakeArray();
    for (const std::string& argument : arguments) parameters.push(json::Value::String(argument));
    json::Value answer = json::Value::MakeObject();
    // Entry 0 is listed in ParamStr but not counted: three entries give a ParamCount of 2.
    answer.add("ParamCount", json::Value::Number(static_cast<std::int64_t>(arguments.size()) - 1));
    answer.add("ParamStr", std::move(parameters));
    connector.SendWebMessage(bridge::NM_APP_PARAMS, std::move(answer));
}

void GetOsVersion(bridge::TCorvaneConnector& connector, int, const json::Value&) {
    connector.SendWebMessage(bridge::NM_GETOSVERSION, OsVersionAnswer());
}

}  // namespace

void RegisterSystemQueryHandlers() {
    bridge::RegisterHandler(bridge::NM_GETPATH, GetPath);
    bridge::RegisterHandler(bridge::NM_APP_PARAMS, AppParams);
    bridge::RegisterHandler(bridge::NM_GETOSVERSION, GetOsVersion);
}

}  // namespace corvane::services
