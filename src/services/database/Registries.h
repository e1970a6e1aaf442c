#pragma once

#include "bridge/Connector.h"
#include "services/database/DbConnection.h"
#include "services/database/DbQuery.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::services::database {

// One named connection of the page. The registries hold references; the
// objects belong to the window whose message created them.
struct TCorvaneDBConnection {
    TDbConnection* FDConnection = nullptr;
    std::int32_t Counter = 1;  // bindings that use it
    std::string GUID;
};

// One named dataset of the page.
struct TCorvaneDBDataset {
    TDbQuery* FDQuery = nullptr;
    std::string GUID;
};

// The process-wide registries, in the order entries were added. Main thread only.
std::vector<TCorvaneDBConnection>& ConnectionRegistry();
std::vector<TCorvaneDBDataset>& DatasetRegistry();

// The position of the first entry of exactly that name.
std::optional<std::size_t> FindConnection(std::string_view guid);
std::optional<std::size_t> FindDataset(std::string_view guid);

// The database objects created while handling the messages of one window.
// When the window's connector goes, their registry entries go first, then the
// objects, so closing them reports nothing to a page that is gone.
class TDatabaseObjects final : public bridge::TConnectorPart {
public:
    static constexpr auto Slot = bridge::TConnectorPartSlot::Databases;

    explicit TDatabaseObjects(bridge::TCorvaneConnector& connector);
    ~TDatabaseObjects() override;

    TDbQuery& CreateQuery();
    // Tagged from the process-wide counter; its connect and disconnect events
    // reach this window's page under the name its registry entry gives it.
    TDbConnection& CreateConnection();

    // Releases an object whichever window owns it.
    static void Release(const TDbQuery* query);
    static void Release(const TDbConnection* connection);

private:
    void Report(const TDbConnection& connection, int messageId);

    bridge::TCorvaneConnector& FConnector;
    // Datasets are released before the connections they use.
    std::vector<std::unique_ptr<TDbConnection>> FConnections;
    std::vector<std::unique_ptr<TDbQuery>> FQueries;
};

}  // namespace corvane::services::database
