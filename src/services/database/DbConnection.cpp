/*
 * Keeps one database session that opens on demand, and closes the attached queries before that
 * session goes away or its definition changes.
 */
#include "services/database/DbConnection.h"

#include "services/database/DbQuery.h"

#include <algorithm>

namespace corvane::services::database {

TDbConnection::~TDbConnection() {
    Close();
    // The loop runs over a copy, so a query may detach itself meanwhile without disturbing the
    // iteration.
    for (TDbQuery* query : std::vector<TDbQuery*>(FQueries)) query->SetConnection(nullptr);
}

void TDbConnection::SetDefinition(TConnectionDefinition definition) {
    if (definition == FDefinition) return;
    Close();
    FDefinition = std::move(definition);
}

void TDbConnection::Open() {
    if (Connected()) return;
    OnBeforeConnect(*this);
    // If this throws, OnAfterConnect is not run and FSession stays unset, so a later Open tries
    // again.
    FSession = ConnectSession(FDefinition);
    OnAfterConnect(*this);
}

void TDbConnection::Close() {
    if (!Connected()) return;
    OnBeforeDisconnect(*this);
    // Open datasets read their rows through the session that goes now.
    for (TDbQuery* query : std::vector<TDbQuery*>(FQueries)) query->Close();
    FSession.reset();
    OnAfterDisconnect(*this);
}

IDbSession& TDbConnection::Session() {
    Open();
    return *FSession;
}

void TDbConnection::Attach(TDbQuery& query) { FQueries.push_back(&query); }

void TDbConnection::Detach(TDbQuery& query) { std::erase(FQueries, &query); }

}  // namespace corvane::services::database
