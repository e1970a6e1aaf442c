/*
 * Translates a JSON settings object into the fields and parameter lines of a connection
 * definition. Outside "Params", each value is first read as text; its key then sends it to a typed
 * field, through the Boolean or integer reader where needed, or to a parameter line. The
 * definition changes member by member, so a throw leaves the earlier ones applied; the binding
 * code therefore fills a local definition and hands it over only afterwards.
 */
#include "services/database/ConnectionSettings.h"

#include "json/PayloadGetters.h"

#include <algorithm>
#include <string>

namespace corvane::services::database {

namespace {

bool ReadBoolean(const std::string& text) {
    bool value = false;
    const json::Value textValue = json::Value::String(text);
    if (!json::GetBoolean(&textValue, "", value)) throw TDbError("'" + text + "' is not a valid boolean value");
    return value;
}

// For "-30" the sign comparison yields 1, so the digit test sees "30". Empty text is refused
// separately, because all_of holds for an empty range.
std::int32_t ReadInteger(const std::string& text) {
    std::int32_t value = 0;
    const json::Value textValue = json::Value::String(text);
    // Decimal integer text only: the getter also takes true and false.
    const bool decimal = !text.empty() && std::ranges::all_of(text.substr(text[0] == '-' || text[0] == '+'),
                                                              [](char c) { return c >= '0' && c <= '9'; });
    if (!decimal || !json::GetInteger(&textValue, "", value)) throw TDbError("'" + text + "' is not a valid integer value");
    return value;
}

}  // namespace

void ApplyConnectionSettings(TConnectionDefinition& definition, const json::Value& settings,
                             std::initializer_list<std::string_view> skipped) {
    for (const json::Value::Member& member : settings.members()) {
        const std::string& key = member.name;
        if (std::ranges::find(skipped, key) != skipped.end()) continue;
        if (key == "Params") {
            // A "Params" value that is not an array is ignored, not refused, unlike the other
            // settings below.
            if (!member.value.isArray()) continue;
            for (const json::Value& line : member.value.items()) {
                std::string text;
                if (json::GetText(&line, "", text)) definition.Params.push_back(std::move(text));
            }
            continue;
        }
        std::string value;
        if (!json::GetText(&member.value, "", value)) {
            throw TDbError("The connection setting \"" + key + "\" must be a text, a number or a Boolean.");
        }
        // Keys are compared with exact case: "pooled" with the text "1" would become the line
        // pooled=1.
        if (key == "LoginPrompt") definition.LoginPrompt = ReadBoolean(value);
        else if (key == "UserName") definition.UserName = value;
        else if (key == "Password") definition.Password = value;
        else if (key == "MonitorByInitial") definition.MonitorBy = ReadBoolean(value);
        else if (key == "PoolCleanupTimeout") definition.PoolCleanupTimeout = ReadInteger(value);
        else if (key == "Pooled") definition.Pooled = ReadBoolean(value);
        else if (key == "PoolExpireTimeout") definition.PoolExpireTimeout = ReadInteger(value);
        else if (key == "PoolMaximumItems") definition.PoolMaximumItems = ReadInteger(value);
        else definition.Params.push_back(key + "=" + value);
    }
}

}  // namespace corvane::services::database
