/*
 * Turns a page's description of a database into registered, configured and open objects.
 * BindDataset chooses the script or the framework path; both read the driver and the database
 * first and leave before creating anything when either is missing. Both then get the connection by
 * name from FindOrCreateConnection and give it a definition built from the settings. The framework
 * path also finds or creates a query, while the script path stops at the connection. The
 * registries carry these objects from one message to the next.
 */
#include "services/database/Binding.h"

#include "base/Paths.h"
#include "json/PayloadGetters.h"
#include "services/database/ConnectionSettings.h"
#include "services/database/Registries.h"

#include <filesystem>

namespace corvane::services::database {

namespace {

const char* const RefusedDriver = "MsAcc";

// A database given as a path from ".", "/" or "\" becomes the absolute path it
// denotes from the current directory; any other text (a server's database
// name, a bare file name) goes unchanged.
std::string ResolveDatabase(const std::string& database) {
    // Only the first character decides: "app.db" goes through as it is, while "../app.db" with the
    // current directory /srv/data becomes /srv/app.db.
    if (database.empty() || (database[0] != '.' && database[0] != '/' && database[0] != '\\')) return database;
    const std::filesystem::path path = base::NormalizePath(database);
    return (std::filesystem::current_path() / path).lexically_normal().string();
}

void BindFramework(bridge::TCorvaneConnector& window, const std::string& guid, const json::Value& data,
                   const json::Value& settings, const std::string& queryText) {
    std::string driverId, database;
    if (!json::GetText(&data, "DriverID", driverId) || !json::GetText(&settings, "DataBase", database) ||
        driverId == RefusedDriver) {
        return;
    }

    TDbQuery* query = nullptr;
    if (const auto position = FindDataset(guid)) {
        query = DatasetRegistry()[*position].FDQuery;
        query->Refresh();
        // The same query text ends the bind here, before the connection is counted again or the
        // settings are read.
        if (query->SQL() == queryText) return;
    } else {
        query = &window.Part<TDatabaseObjects>().CreateQuery();
        DatasetRegistry().push_back({query, guid});
    }
    query->Close();
    query->SetSQL(queryText);

    std::string name;
    json::GetText(&settings, "DBDriverGUID", name);
    TDbConnection& connection = FindOrCreateConnection(window, name);

    TConnectionDefinition definition;
    definition.DriverID = driverId;
    definition.Database = ResolveDatabase(database);
    ApplyConnectionSettings(definition, settings, {"DBDriverGUID"});
    // An equal definition leaves the connection as it is; a different one closes it, and with it
    // the other datasets attached to it.
    connection.SetDefinition(std::move(definition));

    query->SetConnection(&connection);
    query->Open();
}

void BindScript(bridge::TCorvaneConnector& window, const json::Value& data) {
    std::string driverId, database;
    if (!json::GetText(&data, "DriverID", driverId) || !json::GetText(&data, "DataBase", database) ||
        driverId == RefusedDriver) {
        return;
    }
    std::string name;
    json::GetText(&data, "DBDriverGUID", name);
    TDbConnection& connection = FindOrCreateConnection(window, name);
    // Only the database text is compared, in the unresolved form this path stores, so a repeated
    // message keeps the open session.
    if (connection.Definition().Database == database) return;

    connection.Close();
    TConnectionDefinition definition;
    definition.DriverID = driverId;
    definition.Database = database;
    ApplyConnectionSettings(definition, data, {"DBDriverGUID", "DataBase", "DriverID"});
    connection.SetDefinition(std::move(definition));
    connection.Open();
}

}  // namespace

TDbConnection& FindOrCreateConnection(bridge::TCorvaneConnector& window, const std::string& name) {
    if (const auto position = FindConnection(name)) {
        // The entry is copied, counted and written back. Destroy in the message handlers counts
        // the same number down and releases the connection at zero.
        TCorvaneDBConnection entry = ConnectionRegistry()[*position];
        ++entry.Counter;
        ConnectionRegistry()[*position] = entry;
        return *entry.FDConnection;
    }
    TDbConnection& connection = window.Part<TDatabaseObjects>().CreateConnection();
    ConnectionRegistry().push_back({&connection, 1, name});
    return connection;
}

void BindDataset(bridge::TCorvaneConnector& window, const std::string& guid, const json::Value& data, bool scriptProject) {
    if (scriptProject) {
        BindScript(window, data);
        return;
    }
    const json::Value* settings = nullptr;
    std::string queryText;
    if (json::GetObject(&data, "Settings", settings) && json::GetText(&data, "QueryText", queryText)) {
        BindFramework(window, guid, data, *settings, queryText);
    }
}

}  // namespace corvane::services::database
