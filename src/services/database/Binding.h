#pragma once

#include "bridge/Connector.h"
#include "json/Value.h"
#include "services/database/DbConnection.h"

#include <string>

namespace corvane::services::database {

// Makes sure that the connection and, for framework projects, the dataset
// `guid` that `data` describes exist, are configured and are open. Script
// projects (and message 85) name the connection and its settings at the top
// level of `data`; framework projects give a "QueryText" and a "Settings"
// object. Missing driver or database, or the refused driver "MsAcc", do
// nothing. Errors of the access layer and of the settings go to the caller.
void BindDataset(bridge::TCorvaneConnector& window, const std::string& guid, const json::Value& data, bool scriptProject);

// The registry entry of connection `name`, created for `window` when absent
// (its counter then 1), otherwise counted once more.
TDbConnection& FindOrCreateConnection(bridge::TCorvaneConnector& window, const std::string& name);

}  // namespace corvane::services::database
