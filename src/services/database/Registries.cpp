/*
 * Keeps the page's named connections and datasets in two process-wide lists and ties the objects
 * behind them to the window that created them. Each TDatabaseObjects owns its objects and joins a
 * shared owner list, through which Release finds an object of another window. Connection events go
 * through Report, which looks up the name by tag and sends it to the owning window's page. The
 * registries hold bare pointers, so an entry must not be used once its object is gone.
 */
#include "services/database/Registries.h"

#include "bridge/Protocol.h"

#include <algorithm>

namespace corvane::services::database {

namespace {

// Tags start at 1 and are not reused, so a tag still names one connection after others have gone.
std::int64_t NextConnectionTag() {
    static std::int64_t counter = 0;
    return ++counter;
}

// Every live owner, so that an object can be released from any window.
std::vector<TDatabaseObjects*>& Owners() {
    static std::vector<TDatabaseObjects*> owners;
    return owners;
}

template <typename TEntry, typename TGuid>
std::optional<std::size_t> FindIn(const std::vector<TEntry>& registry, TGuid guid) {
    // The position found here holds only until the registry next changes.
    const auto found = std::ranges::find(registry, guid, &TEntry::GUID);
    if (found == registry.end()) return std::nullopt;
    return static_cast<std::size_t>(found - registry.begin());
}

template <typename T>
bool ReleaseFrom(std::vector<std::unique_ptr<T>>& objects, const T* object) {
    const auto found = std::ranges::find(objects, object, &std::unique_ptr<T>::get);
    if (found == objects.end()) return false;
    // Out of the list before it goes: closing it may call back.
    std::unique_ptr<T> released = std::move(*found);
    // The slot is already empty after the move. The object is destroyed on return, when the list
    // is consistent again and a callback may search it.
    objects.erase(found);
    return true;
}

}  // namespace

std::vector<TCorvaneDBConnection>& ConnectionRegistry() {
    static std::vector<TCorvaneDBConnection> registry;
    return registry;
}

std::vector<TCorvaneDBDataset>& DatasetRegistry() {
    static std::vector<TCorvaneDBDataset> registry;
    return registry;
}

std::optional<std::size_t> FindConnection(std::string_view guid) { return FindIn(ConnectionRegistry(), guid); }

std::optional<std::size_t> FindDataset(std::string_view guid) { return FindIn(DatasetRegistry(), guid); }

TDatabaseObjects::TDatabaseObjects(bridge::TCorvaneConnector& connector) : FConnector(connector) {
    Owners().push_back(this);
}

TDatabaseObjects::~TDatabaseObjects() {
    // Leaving the owner list first keeps Release from searching an object that is being taken
    // apart. Entries are matched by pointer against the two lists, so they go before the lists are
    // cleared.
    std::erase(Owners(), this);
    std::erase_if(DatasetRegistry(), [this](const TCorvaneDBDataset& entry) {
        return std::ranges::any_of(FQueries, [&](const auto& query) { return query.get() == entry.FDQuery; });
    });
    std::erase_if(ConnectionRegistry(), [this](const TCorvaneDBConnection& entry) {
        return std::ranges::any_of(FConnections, [&](const auto& connection) { return connection.get() == entry.FDConnection; });
    });
    // A dataset detaches from its connection when destroyed, so datasets go while the connections
    // are still alive.
    FQueries.clear();
    FConnections.clear();
}

// The unique_ptr keeps the returned reference valid when the list grows.
TDbQuery& TDatabaseObjects::CreateQuery() { return *FQueries.emplace_back(std::make_unique<TDbQuery>()); }

TDbConnection& TDatabaseObjects::CreateConnection() {
    TDbConnection& connection = *FConnections.emplace_back(std::make_unique<TDbConnection>(NextConnectionTag()));
    // The connections belong to this part, so `this` outlives their events.
    connection.OnBeforeConnect = [this](TDbConnection& k) { Report(k, bridge::NM_DB_DRIVER_BEFORE_CONNECT); };
    connection.OnAfterConnect = [this](TDbConnection& k) { Report(k, bridge::NM_DB_DRIVER_AFTER_CONNECT); };
    connection.OnBeforeDisconnect = [this](TDbConnection& k) { Report(k, bridge::NM_DB_DRIVER_BEFORE_DISCONNECT); };
    connection.OnAfterDisconnect = [this](TDbConnection& k) { Report(k, bridge::NM_DB_DRIVER_AFTER_DISCONNECT); };
    return connection;
}

// Stops at the first owner that holds the object; a pointer no owner holds changes nothing.
void TDatabaseObjects::Release(const TDbQuery* query) {
    for (TDatabaseObjects* owner : Owners()) {
        if (ReleaseFrom(owner->FQueries, query)) return;
    }
}

void TDatabaseObjects::Release(const TDbConnection* connection) {
    for (TDatabaseObjects* owner : Owners()) {
        if (ReleaseFrom(owner->FConnections, connection)) return;
    }
}

void TDatabaseObjects::Report(const TDbConnection& connection, int messageId) {
    for (const TCorvaneDBConnection& entry : ConnectionRegistry()) {
        // The tag is read through the entry's pointer, so every entry here must point to a live
        // connection. With no matching entry, as before registration or during window teardown,
        // nothing is sent.
        if (entry.FDConnection->Tag() != connection.Tag()) continue;
        json::Value data = json::Value::MakeObject();
        data.add("GUID", json::Value::String(entry.GUID));
        FConnector.SendWebMessage(messageId, std::move(data));
        return;
    }
}

}  // namespace corvane::services::database
