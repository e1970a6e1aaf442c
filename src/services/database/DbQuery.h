#pragma once

#include "services/database/DbTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::services::database {

class TDbConnection;
class IDbSession;

// A dataset of the access layer: the rows of a query text, read whole when it
// opens, with a current row. Inserted, changed and deleted rows are written to
// the one table the query reads, found by its primary key.
class TDbQuery {
public:
    TDbQuery() = default;
    ~TDbQuery();
    TDbQuery(const TDbQuery&) = delete;
    TDbQuery& operator=(const TDbQuery&) = delete;

    TDbConnection* Connection() const { return FConnection; }
    void SetConnection(TDbConnection* connection);

    const std::string& SQL() const { return FSQL; }
    void SetSQL(std::string sql) { FSQL = std::move(sql); }

    bool Active() const { return FActive; }
    // Connects on the way. Throws TDbError.
    void Open();
    void Close();
    // Reads the rows again; a closed dataset refuses.
    void Refresh();
    // Runs the query text as a statement; the rows it changed.
    std::int64_t ExecSQL();

    // The columns, in order. The dataset must be open.
    const std::vector<TColumnInfo>& Fields() const;
    // The column of that name in any letter case; throws when there is none.
    std::size_t FieldIndex(std::string_view name) const;

    void First();
    void Next();
    bool Eof() const;
    // The value of a column in the current row (or the row being edited).
    const TDbValue& Value(std::size_t field) const;

    // Makes the first row whose column has that own text current; false (and
    // the position unchanged) when none has.
    bool Locate(std::string_view field, std::string_view text);

    // A new empty row before the current one, to be filled and posted.
    void Insert();
    // Starts changing the current row.
    void Edit();
    void SetValue(std::size_t field, TDbValue value);
    // Writes the row being inserted or changed. On failure the row is left as
    // it was (an insert is dropped) and the error goes on.
    void Post();
    void Cancel();
    // Deletes the current row from the table, then from the dataset.
    void Delete();

private:
    enum class TState { Browse, Insert, Edit };

    void CheckActive() const;
    IDbSession& Session();
    // The one table all written columns come from.
    std::string BaseTable() const;
    void WriteInsert(IDbSession& session, const std::string& table);
    void WriteUpdate(IDbSession& session, const std::string& table);
    // "WHERE key = ? AND ..." for the row as it was read; appends the key values.
    std::string KeyCondition(IDbSession& session, const std::string& table, const TDbRow& row, TDbRow& params,
                             std::size_t firstPlaceholder) const;

    TDbConnection* FConnection = nullptr;
    std::string FSQL;
    bool FActive = false;
    std::vector<TColumnInfo> FFields;
    std::vector<TDbRow> FRows;
    std::size_t FCurrent = 0;
    TState FState = TState::Browse;
    TDbRow FBuffer;               // the row being inserted or edited
    std::vector<bool> FModified;  // which of its columns were set
};

}  // namespace corvane::services::database
