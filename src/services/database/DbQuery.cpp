/*
 * Holds a query's rows in memory and writes single-row changes back to the table they came from.
 * Open copies the columns and rows out of a cursor; navigation, Locate and Value then work on that
 * copy. Insert and Edit fill a separate buffer, SetValue marks the columns it sets, and Post turns
 * the marked ones into an INSERT or UPDATE before it touches the copy. Moving, locating or
 * deleting drops an unposted buffer. The current index runs from 0 to the row count, where the
 * count itself means past the end.
 */
#include "services/database/DbQuery.h"

#include "base/AsciiCase.h"
#include "services/database/DbConnection.h"
#include "services/database/ValueForms.h"

#include <algorithm>
#include <set>

namespace corvane::services::database {

// Detaching keeps the connection from holding a pointer to a destroyed dataset, so the connection
// must still be alive unless it has already cleared this link.
TDbQuery::~TDbQuery() { SetConnection(nullptr); }

void TDbQuery::SetConnection(TDbConnection* connection) {
    if (connection == FConnection) return;
    // The rows belong to the old connection's database; kept, they could be posted through the new
    // one.
    Close();
    if (FConnection) FConnection->Detach(*this);
    FConnection = connection;
    if (FConnection) FConnection->Attach(*this);
}

IDbSession& TDbQuery::Session() {
    if (!FConnection) throw TDbError("The dataset has no connection.");
    return FConnection->Session();
}

void TDbQuery::Open() {
    if (FActive) return;
    // The rows gather in a local list and FActive is set last, so a connect or fetch that throws
    // leaves the dataset closed.
    std::unique_ptr<IDbCursor> cursor = Session().OpenCursor(FSQL, {});
    std::vector<TDbRow> rows;
    for (TDbRow row; cursor->Fetch(row);) rows.push_back(std::move(row));
    FFields = cursor->Columns();
    FRows = std::move(rows);
    FCurrent = 0;
    FState = TState::Browse;
    FActive = true;
}

void TDbQuery::Close() {
    FActive = false;
    FFields.clear();
    FRows.clear();
    FCurrent = 0;
    FState = TState::Browse;
}

void TDbQuery::Refresh() {
    CheckActive();
    // Open returns at once on an active dataset, hence the Close. The first row becomes current,
    // an unposted edit is lost, and if reopening throws the dataset stays closed.
    Close();
    Open();
}

// Goes straight to the session, so rows already loaded stay as they are until Refresh.
std::int64_t TDbQuery::ExecSQL() { return Session().Execute(FSQL, {}); }

void TDbQuery::CheckActive() const {
    if (!FActive) throw TDbError("Cannot perform this operation on a closed dataset.");
}

const std::vector<TColumnInfo>& TDbQuery::Fields() const {
    CheckActive();
    return FFields;
}

std::size_t TDbQuery::FieldIndex(std::string_view name) const {
    CheckActive();
    for (std::size_t index = 0; index < FFields.size(); ++index) {
        if (base::SameText(FFields[index].Name, name)) return index;
    }
    throw TDbError("Field '" + std::string(name) + "' not found.");
}

void TDbQuery::First() {
    CheckActive();
    Cancel();
    FCurrent = 0;
}

void TDbQuery::Next() {
    CheckActive();
    Cancel();
    // Stops at the past-the-end position: with 3 rows the index goes 0, 1, 2, 3 and stays at 3.
    if (FCurrent < FRows.size()) ++FCurrent;
}

// A closed dataset counts as ended, so a loop over it stops without an exception.
bool TDbQuery::Eof() const { return !FActive || FCurrent >= FRows.size(); }

const TDbValue& TDbQuery::Value(std::size_t field) const {
    CheckActive();
    // An insert may have no current row at all, so the buffer is read before the position is
    // checked.
    if (FState != TState::Browse) return FBuffer.at(field);
    if (FCurrent >= FRows.size()) throw TDbError("The dataset has no current row.");
    return FRows[FCurrent].at(field);
}

bool TDbQuery::Locate(std::string_view field, std::string_view text) {
    const std::size_t column = FieldIndex(field);
    Cancel();
    // The match is exact, letter case included. A null renders as empty text, so searching for an
    // empty text also finds nulls. An unposted edit is already gone, even when nothing matches.
    const auto found = std::ranges::find_if(FRows, [&](const TDbRow& row) { return OwnText(row[column]) == text; });
    if (found == FRows.end()) return false;
    FCurrent = static_cast<std::size_t>(found - FRows.begin());
    return true;
}

void TDbQuery::Insert() {
    CheckActive();
    Cancel();
    // FCurrent does not move, so Cancel returns to the row that was current.
    FBuffer.assign(FFields.size(), TDbValue{});
    FModified.assign(FFields.size(), false);
    FState = TState::Insert;
}

void TDbQuery::Edit() {
    CheckActive();
    Cancel();
    if (FCurrent >= FRows.size()) throw TDbError("The dataset has no current row to change.");
    FBuffer = FRows[FCurrent];
    FModified.assign(FFields.size(), false);
    FState = TState::Edit;
}

void TDbQuery::SetValue(std::size_t field, TDbValue value) {
    if (FState == TState::Browse) throw TDbError("The dataset is not being inserted into or changed.");
    // at() throws on a bad index before FModified, which has the same length, is indexed without a
    // check.
    FBuffer.at(field) = std::move(value);
    FModified[field] = true;
}

void TDbQuery::Cancel() {
    FState = TState::Browse;
    FBuffer.clear();
    FModified.clear();
}

void TDbQuery::Post() {
    if (FState == TState::Browse) return;
    // The database is written first and the copy only once that succeeded, so an error leaves
    // FRows as it was. The buffer is dropped either way: after a failure the caller has to start
    // again with Insert or Edit.
    try {
        IDbSession& session = Session();
        const std::string table = BaseTable();
        if (FState == TState::Insert) {
            WriteInsert(session, table);
            // The new row takes the current position and pushes the old one down. Past the end it
            // is appended: with 3 rows and FCurrent 3 it lands at index 3 and is current.
            FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(std::min(FCurrent, FRows.size())), FBuffer);
            FCurrent = std::min(FCurrent, FRows.size() - 1);
        } else {
            WriteUpdate(session, table);
            FRows[FCurrent] = FBuffer;
        }
    } catch (...) {
        Cancel();
        throw;
    }
    Cancel();
}

void TDbQuery::Delete() {
    CheckActive();
    Cancel();
    if (FCurrent >= FRows.size()) throw TDbError("The dataset has no current row to delete.");
    IDbSession& session = Session();
    const std::string table = BaseTable();
    TDbRow params;
    const std::string sql =
        "DELETE FROM " + session.QuoteIdentifier(table) + KeyCondition(session, table, FRows[FCurrent], params, 0);
    // Throwing here, before the erase, keeps the row in the copy when the key matched nothing.
    if (session.Execute(sql, params) == 0) throw TDbError("The row to delete is no longer in table " + table + ".");
    FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(FCurrent));
    // Deleting index 2 of 3 makes index 1 current. Deleting the only row leaves 0 in an empty
    // list, which is Eof.
    if (FCurrent > 0 && FCurrent == FRows.size()) --FCurrent;
}

// The set counts a table once however many columns it gives, and computed columns are ignored.
// With no table or several, Post and Delete fail here before any SQL runs.
std::string TDbQuery::BaseTable() const {
    std::set<std::string> tables;
    for (const TColumnInfo& field : FFields) {
        if (!field.BaseTable.empty()) tables.insert(field.BaseTable);
    }
    if (tables.size() == 1) return *tables.begin();
    if (tables.empty()) throw TDbError("The rows of this query cannot be changed: none of its columns is a table column.");
    std::string names;
    for (const std::string& table : tables) names += (names.empty() ? "" : ", ") + table;
    throw TDbError("The rows of this query cannot be changed: it reads from several tables (" + names + ").");
}

// Columns nobody set are left out rather than sent as null. With fields id (auto-increment), name
// and note, and only name set, columns is {name} and generated is {id}.
void TDbQuery::WriteInsert(IDbSession& session, const std::string& table) {
    std::vector<std::string> columns, generated;
    TDbRow values;
    for (std::size_t index = 0; index < FFields.size(); ++index) {
        const TColumnInfo& field = FFields[index];
        if (!FModified[index]) {
            if (field.AutoIncrement) generated.push_back(field.BaseColumn);
            continue;
        }
        if (field.BaseColumn.empty()) throw TDbError("Field '" + field.Name + "' is computed and cannot be written.");
        columns.push_back(field.BaseColumn);
        values.push_back(FBuffer[index]);
    }
    const TDbRow assigned = session.InsertRow(table, columns, values, generated);
    // The assigned values follow the order of generated, which followed the fields, so the same
    // walk puts them back. Post then stores the row with its new key, and KeyCondition can find it
    // later.
    std::size_t next = 0;
    for (std::size_t index = 0; index < FFields.size() && next < assigned.size(); ++index) {
        if (FFields[index].AutoIncrement && !FModified[index]) FBuffer[index] = assigned[next++];
    }
}

void TDbQuery::WriteUpdate(IDbSession& session, const std::string& table) {
    std::string assignments;
    TDbRow params;
    for (std::size_t index = 0; index < FFields.size(); ++index) {
        // A column set to the value it already had is skipped, so giving a computed field its own
        // value does not throw. Equality includes the kind of value: integer 5 and double 5.0
        // differ.
        if (!FModified[index] || FBuffer[index] == FRows[FCurrent][index]) continue;
        const TColumnInfo& field = FFields[index];
        if (field.BaseColumn.empty()) throw TDbError("Field '" + field.Name + "' is computed and cannot be written.");
        assignments += (params.empty() ? "" : ", ") + session.QuoteIdentifier(field.BaseColumn) + " = " +
                       session.Placeholder(params.size());
        params.push_back(FBuffer[index]);
    }
    // Without a real change no statement runs, and Post succeeds without needing a key.
    if (params.empty()) return;
    // The key values come from the row as it was read, so an edited key column still finds its old
    // row. Placeholders continue after the assignments: two of those use 0 and 1, and the first
    // key column gets 2.
    const std::string sql = "UPDATE " + session.QuoteIdentifier(table) + " SET " + assignments +
                            KeyCondition(session, table, FRows[FCurrent], params, params.size());
    if (session.Execute(sql, params) == 0) throw TDbError("The row to change is no longer in table " + table + ".");
}

std::string TDbQuery::KeyCondition(IDbSession& session, const std::string& table, const TDbRow& row, TDbRow& params,
                                   std::size_t firstPlaceholder) const {
    const std::vector<std::string> keys = session.PrimaryKeyColumns(table);
    if (keys.empty()) throw TDbError("Table " + table + " has no primary key, so its rows cannot be changed one by one.");
    std::string condition;
    for (const std::string& key : keys) {
        // A condition lacking part of the key could match several rows, so a key column the query
        // does not read is refused.
        const auto field = std::ranges::find_if(FFields, [&](const TColumnInfo& column) {
            return column.BaseTable == table && base::SameText(column.BaseColumn, key);
        });
        if (field == FFields.end()) {
            throw TDbError("The rows of this query cannot be changed: it does not read the key column " + key +
                           " of table " + table + ".");
        }
        condition += (condition.empty() ? " WHERE " : " AND ") + session.QuoteIdentifier(key) + " = " +
                     session.Placeholder(firstPlaceholder++);
        params.push_back(row[static_cast<std::size_t>(field - FFields.begin())]);
    }
    return condition;
}

}  // namespace corvane::services::database
