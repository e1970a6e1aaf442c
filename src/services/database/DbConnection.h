#pragma once

#include "base/Event.h"
#include "services/database/drivers/Driver.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::services::database {

class TDbQuery;

// A connection of the access layer: a definition, one engine session while
// connected, and the datasets attached to it.
class TDbConnection {
public:
    using TConnectionEvent = base::TEvent<TDbConnection&>;

    explicit TDbConnection(std::int64_t tag) : FTag(tag) {}
    // Closes (raising the disconnect events) and detaches every dataset.
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    // Links the object back to whoever created it.
    std::int64_t Tag() const { return FTag; }

    const TConnectionDefinition& Definition() const { return FDefinition; }
    // A different definition disconnects first; the same one changes nothing.
    void SetDefinition(TConnectionDefinition definition);

    bool Connected() const { return FSession != nullptr; }
    // Each raises its before and after events exactly once when the state
    // changes, and nothing when it is already so. A failed connect raises
    // only the before event.
    void Open();
    void Close();

    // Connects on the way. Throws TDbError when not possible.
    IDbSession& Session();

    TConnectionEvent OnBeforeConnect;
    TConnectionEvent OnAfterConnect;
    TConnectionEvent OnBeforeDisconnect;
    TConnectionEvent OnAfterDisconnect;

private:
    friend class TDbQuery;
    void Attach(TDbQuery& query);
    void Detach(TDbQuery& query);

    std::int64_t FTag;
    TConnectionDefinition FDefinition;
    std::unique_ptr<IDbSession> FSession;
    std::vector<TDbQuery*> FQueries;
};

}  // namespace corvane::services::database
