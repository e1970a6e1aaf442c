/*
 * Answers the page's database messages. HandleDatabaseMessage picks a handler by number; several
 * handlers first let BindDataset bring the connection and the dataset up to date, then look the
 * query up in the dataset registry and work through it. Replies and errors go back through the
 * connector of the window. Since datasets stay registered between messages, the row a query stands
 * on carries over too. Destroy takes a dataset out again and counts down the connection that
 * binding counted up. ExecSql needs no dataset and works directly on a connection's session.
 */
#include "services/database/DatabaseHandlers.h"

#include "base/AsciiCase.h"
#include "bridge/Protocol.h"
#include "json/PayloadGetters.h"
#include "json/Writer.h"
#include "services/database/Binding.h"
#include "services/database/Registries.h"
#include "services/database/ValueForms.h"

#include <exception>
#include <string>

namespace corvane::services::database {

namespace {

// {"Error": text, "GUID": guid}, the shape of 61 and 86.
void SendError(bridge::TCorvaneConnector& connector, int messageId, const std::string& text, const std::string& guid) {
    json::Value data = json::Value::MakeObject();
    data.add("Error", json::Value::String(text));
    data.add("GUID", json::Value::String(guid));
    connector.SendWebMessage(messageId, std::move(data));
}

// Runs `body`; any failure is answered as 61 for `guid`.
template <typename F>
void AnsweringErrors(bridge::TCorvaneConnector& connector, const std::string& guid, F&& body) {
    // Work done before the throw is not undone: a dataset that binding has registered stays
    // registered when its query then fails to open.
    try {
        body();
    } catch (const std::exception& error) {
        SendError(connector, bridge::NM_DB_ERROR, error.what(), guid);
    }
}

// The getter's result is ignored, so a message without a GUID goes on with an empty one instead of
// being refused.
std::string Guid(const json::Value& data) {
    std::string guid;
    json::GetText(&data, "GUID", guid);
    return guid;
}

// Binding can return without registering a dataset, for instance when the driver is missing, so
// callers cannot take the entry for granted after BindDataset. The throw becomes an error answer
// under AnsweringErrors and leaves GetRows uncaught.
TDbQuery& DatasetNamed(const std::string& guid) {
    const auto position = FindDataset(guid);
    if (!position) throw TDbError("There is no dataset \"" + guid + "\".");
    return *DatasetRegistry()[*position].FDQuery;
}

// Sets every member of the page's row on the row being inserted or changed;
// a value that does not fit leaves nothing posted.
void SetRow(TDbQuery& query, const json::Value& row) {
    // The caller must have started an Insert or Edit. A failing Post reaches the catch as well, so
    // the query is not left in that state for the next message; the rethrow lets the caller answer
    // with the error.
    try {
        for (const json::Value::Member& member : row.members()) {
            const std::size_t field = query.FieldIndex(member.name);
            query.SetValue(field, RowValue(member.value, member.name, query.Fields()[field].FieldType));
        }
        query.Post();
    } catch (...) {
        query.Cancel();
        throw;
    }
}

void Connect(bridge::TCorvaneConnector& connector, const json::Value& data) {
    const std::string guid = Guid(data);
    AnsweringErrors(connector, guid, [&] {
        // The answer means that binding threw nothing. It goes out even when BindDataset returned
        // early for want of a driver or database.
        BindDataset(connector, guid, data, connector.IsTypescript());
        json::Value answer = json::Value::MakeObject();
        answer.add("Message", json::Value::String(""));
        answer.add("GUID", json::Value::String(guid));
        connector.SendWebMessage(bridge::NM_DB_CONNECT, std::move(answer));
    });
}

// Nothing is caught here: a failure leaves the page without an answer.
void GetRows(bridge::TCorvaneConnector& connector, const json::Value& data) {
    const std::string guid = Guid(data);
    BindDataset(connector, guid, data, connector.IsTypescript());
    TDbQuery& query = DatasetNamed(guid);
    // An earlier message may have left the query on another row, for example through Locate, and
    // the loop below reads from the current row to the end.
    query.First();

    struct TColumn {
        std::string Name;
        std::size_t Field;
        int FieldType;
    };
    std::vector<TColumn> columns;
    const json::Value* wanted = nullptr;
    // With a "Fields" array the answer keeps the page's order and spelling of the names; without
    // one it takes the columns in the query's order. Index and type are looked up once here, so
    // the row loop needs no search by name.
    if (json::GetArray(&data, "Fields", wanted)) {
        for (const json::Value& element : wanted->items()) {
            std::string name;
            json::GetText(&element, "", name);
            const std::size_t field = query.FieldIndex(name);
            columns.push_back({name, field, query.Fields()[field].FieldType});
        }
    } else {
        for (std::size_t field = 0; field < query.Fields().size(); ++field) {
            columns.push_back({query.Fields()[field].Name, field, query.Fields()[field].FieldType});
        }
    }

    json::TAsciiArrayWriter rows;
    for (; !query.Eof(); query.Next()) {
        // The row object lives for one pass only; the writer gathers the rows, so no tree of the
        // whole result is built.
        json::Value row = json::Value::MakeObject();
        row.members().reserve(columns.size());
        for (const TColumn& column : columns) row.add(column.Name, TextForm(query.Value(column.Field), column.FieldType));
        rows.Push(row);
    }
    json::Value answer = json::Value::MakeObject();
    answer.add("GUID", json::Value::String(guid));
    answer.add("Rows", std::move(rows).Finish());
    connector.SendWebMessage(bridge::NM_DB_SETROWS, std::move(answer));
}

void GetFields(bridge::TCorvaneConnector& connector, const json::Value& data) {
    const std::string guid = Guid(data);
    // Nothing is bound here: the dataset must have been registered by an earlier message.
    const auto position = FindDataset(guid);
    if (!position) {
        SendError(connector, bridge::NM_DB_ERROR, "DB is not connected", guid);
        return;
    }
    json::Value fields = json::Value::MakeArray();
    for (const TColumnInfo& field : DatasetRegistry()[*position].FDQuery->Fields()) {
        json::Value entry = json::Value::MakeObject();
        entry.add("FieldName", json::Value::String(field.Name));
        entry.add("FieldType", json::Value::String(std::to_string(field.FieldType)));
        fields.push(std::move(entry));
    }
    json::Value message = json::Value::MakeObject();
    message.add("Fields", std::move(fields));
    json::Value answer = json::Value::MakeObject();
    answer.add("GUID", json::Value::String(guid));
    // The field list travels as a string that itself holds JSON, so the page has to parse this
    // text once more after the message. The type numbers inside are text as well, as in
    // "FieldType":"12".
    answer.add("Message", json::Value::String(json::WriteAscii(message)));
    connector.SendWebMessage(bridge::NM_DB_GETFIELDS, std::move(answer));
}

void Insert(bridge::TCorvaneConnector& connector, const json::Value& data) {
    const std::string guid = Guid(data);
    AnsweringErrors(connector, guid, [&] {
        BindDataset(connector, guid, data, connector.IsTypescript());
        TDbQuery& query = DatasetNamed(guid);
        const json::Value* row = nullptr;
        std::string indexName;
        // IndexName is required even when no IndexValue follows. Without it or the row, nothing is
        // inserted and no answer is sent.
        if (!json::GetObject(&data, "Row", row) || !json::GetText(&data, "IndexName", indexName)) return;
        // The position of the new row only; whether a row matches does not matter.
        const json::Value* indexValue = nullptr;
        if (json::GetStringValue(&data, "IndexValue", indexValue)) query.Locate(indexName, indexValue->text());

        // SetRow ends the insert begun here, by Post or by Cancel, so no return may come between
        // the two calls.
        query.Insert();
        SetRow(query, *row);

        bool returnAutoInc = false;
        if (!json::GetBoolean(&data, "ReturnAutoInc", returnAutoInc) || !returnAutoInc) return;
        json::Value answer = json::Value::MakeObject();
        answer.add("GUID", json::Value::String(guid));
        // This runs after the Post and reads from the row the query then stands on. Each ftAutoInc
        // column is added under its own name; a dataset without such a column answers with the
        // GUID alone.
        for (std::size_t field = 0; field < query.Fields().size(); ++field) {
            if (query.Fields()[field].FieldType != ftAutoInc) continue;
            answer.add(query.Fields()[field].Name, json::Value::String(OwnText(query.Value(field))));
        }
        connector.SendWebMessage(bridge::NM_DB_SETAUTOINC, std::move(answer));
    });
}

void Modify(bridge::TCorvaneConnector& connector, const json::Value& data) {
    const std::string guid = Guid(data);
    AnsweringErrors(connector, guid, [&] {
        BindDataset(connector, guid, data, connector.IsTypescript());
        TDbQuery& query = DatasetNamed(guid);
        const json::Value* row = nullptr;
        std::string indexName, indexValue;
        if (!json::GetObject(&data, "Row", row) || !json::GetText(&data, "IndexName", indexName) ||
            !json::GetText(&data, "IndexValue", indexValue)) {
            return;
        }
        // Edit works on the current row, so without a match the handler must stop here, or it
        // would change whichever row the query stood on. Neither a missing match nor a successful
        // change sends an answer.
        if (!query.Locate(indexName, indexValue)) return;
        query.Edit();
        SetRow(query, *row);
    });
}

void Delete(bridge::TCorvaneConnector& connector, const json::Value& data) {
    const std::string guid = Guid(data);
    AnsweringErrors(connector, guid, [&] {
        BindDataset(connector, guid, data, connector.IsTypescript());
        TDbQuery& query = DatasetNamed(guid);
        std::string indexName, indexValue;
        if (!json::GetText(&data, "IndexName", indexName) || !json::GetText(&data, "IndexValue", indexValue)) return;
        // Delete also acts on the current row and therefore depends on the match. The page hears
        // back only when something throws.
        if (query.Locate(indexName, indexValue)) query.Delete();
    });
}

void Destroy(bridge::TCorvaneConnector& connector, const json::Value& data) {
    const std::string guid = Guid(data);
    AnsweringErrors(connector, guid, [&] {
        const auto dataset = FindDataset(guid);
        if (!dataset) return;
        // The pointer is read before the erase, which invalidates the entry and its position. The
        // entry goes before the object, so the registry does not point at a released query.
        const TDbQuery* query = DatasetRegistry()[*dataset].FDQuery;
        DatasetRegistry().erase(DatasetRegistry().begin() + static_cast<std::ptrdiff_t>(*dataset));
        TDatabaseObjects::Release(query);

        const json::Value* settings = nullptr;
        std::string database, name;
        // The dataset is already gone at this point; without these settings only the connection's
        // count stays unchanged. The database text is tested for presence alone, since the
        // connection is found by its name.
        if (!json::GetObject(&data, "Settings", settings) || !json::GetText(settings, "DataBase", database)) return;
        json::GetText(settings, "DBDriverGUID", name);
        const auto position = FindConnection(name);
        if (!position) return;
        // Two datasets bound to one new connection leave its counter at 2. Destroying the first
        // makes it 1 and returns below; destroying the second makes it 0, and the connection is
        // released.
        TCorvaneDBConnection entry = ConnectionRegistry()[*position];
        --entry.Counter;
        ConnectionRegistry()[*position] = entry;
        if (entry.Counter != 0) return;
        ConnectionRegistry().erase(ConnectionRegistry().begin() + static_cast<std::ptrdiff_t>(*position));
        // The entry is a copy, so its pointer is still usable after the registry's own entry has
        // been erased.
        TDatabaseObjects::Release(entry.FDConnection);
    });
}

void StateChange(bridge::TCorvaneConnector& connector, const json::Value& data) {
    const std::string guid = Guid(data);
    AnsweringErrors(connector, guid, [&] {
        const auto dataset = FindDataset(guid);
        // Unlike GetFields, an unknown dataset is passed over without an error answer.
        if (!dataset) return;
        bool open = false;
        // "Row" is a Boolean in this message, true to open and false to close, whereas Insert and
        // Modify expect an object under the same key.
        if (!json::GetBoolean(&data, "Row", open)) return;
        TDbQuery& query = *DatasetRegistry()[*dataset].FDQuery;
        if (open) query.Open();
        else query.Close();
    });
}

// Only a text that begins with the word SELECT and one space is read as a query.
bool IsQuery(const std::string& sql) { return sql.size() >= 7 && base::SameText(std::string_view(sql).substr(0, 7), "SELECT "); }

void ExecSql(bridge::TCorvaneConnector& connector, const json::Value& data) {
    std::string name, sql;
    if (!json::GetText(&data, "DBDriverGUID", name) || !json::GetText(&data, "QueryText", sql)) return;
    try {
        // The script form is forced whatever the project type, because this message carries the
        // connection's settings at its top level. When driver or database is missing, binding does
        // nothing, but a connection registered earlier under the name is still used; an unknown
        // name ends without an answer.
        BindDataset(connector, {}, data, true);
        const auto position = FindConnection(name);
        if (!position) return;
        // Session opens the connection if it is closed, so a failure to connect can surface here
        // and is answered by the catch below.
        IDbSession& session = ConnectionRegistry()[*position].FDConnection->Session();

        json::TAsciiArrayWriter rows;
        std::int64_t rowsAffected = 0;
        // "select id from t" passes the test. The same text with a leading blank, or with a line
        // break right after the first word, goes to Execute, which gives back only a count.
        if (IsQuery(sql)) {
            // Streamed straight into the answer's text: the rows are not kept.
            const std::unique_ptr<IDbCursor> cursor = session.OpenCursor(sql, {});
            const std::vector<TColumnInfo>& columns = cursor->Columns();
            // One row buffer serves all fetches, and its values pair with the columns by index.
            for (TDbRow values; cursor->Fetch(values);) {
                json::Value row = json::Value::MakeObject();
                row.members().reserve(columns.size());
                for (std::size_t field = 0; field < columns.size(); ++field) {
                    row.add(columns[field].Name, TypedForm(values[field], columns[field].FieldType));
                }
                rows.Push(row);
            }
        } else {
            rowsAffected = session.Execute(sql, {});
        }
        // Both members are sent in either case: a query reports RowsAffected as 0, and another
        // statement sends Rows without entries. The GUID is the connection's name here, not a
        // dataset's.
        json::Value answer = json::Value::MakeObject();
        answer.add("GUID", json::Value::String(name));
        answer.add("Rows", std::move(rows).Finish());
        answer.add("RowsAffected", json::Value::Number(rowsAffected));
        connector.SendWebMessage(bridge::NM_DB_EXECSQL, std::move(answer));
    } catch (const std::exception& error) {
        // Failures carry their own message number and the connection's name, so the page can tell
        // them from dataset errors.
        SendError(connector, bridge::NM_DB_DRIVER_ERROR, error.what(), name);
    }
}

}  // namespace

void HandleDatabaseMessage(bridge::TCorvaneConnector& connector, int messageId, const json::Value& messageData) {
    switch (messageId) {
    case bridge::NM_DB_CONNECT:
        Connect(connector, messageData);
        break;
    case bridge::NM_DB_GETROWS:
        GetRows(connector, messageData);
        break;
    case bridge::NM_DB_GETFIELDS:
        GetFields(connector, messageData);
        break;
    case bridge::NM_DB_INSERT:
        Insert(connector, messageData);
        break;
    case bridge::NM_DB_MODIFY:
        Modify(connector, messageData);
        break;
    case bridge::NM_DB_DELETE:
        Delete(connector, messageData);
        break;
    case bridge::NM_DB_DESTROY:
        Destroy(connector, messageData);
        break;
    case bridge::NM_DB_STATECHANGE:
        StateChange(connector, messageData);
        break;
    case bridge::NM_DB_EXECSQL:
        ExecSql(connector, messageData);
        break;
    // Other numbers are dropped without an answer, so a new message needs a case here besides its
    // handler.
    default:
        break;
    }
}

}  // namespace corvane::services::database
