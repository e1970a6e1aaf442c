#include "services/database/drivers/sqlite/SqliteDriver.h"

#include "base/AsciiCase.h"
#include "services/database/drivers/sqlite/SqliteValues.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <utility>

namespace corvane::services::database::sqlite {

namespace {

// The v2 form puts off the real close until the last statement is finalized, so a cursor that
// outlives its session still has a valid handle.
struct TCloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct TFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TDatabaseHandle = std::unique_ptr<sqlite3, TCloseDatabase>;
using TStatementHandle = std::unique_ptr<sqlite3_stmt, TFinalize>;

constexpr int DefaultBusyTimeoutMs = 2000;

// sqlite3_errmsg describes the latest call on the connection, so Fail must directly follow the
// call that failed. The text is copied because SQLite may overwrite it later.
[[noreturn]] void Fail(sqlite3* db, const std::string& context = {}) {
    std::string text = sqlite3_errmsg(db);
    throw TDbError(context.empty() ? text : context + ": " + text);
}

void Check(sqlite3* db, int code) {
    if (code != SQLITE_OK) Fail(db);
}

// The comparison is case-sensitive, so the text has to come from Upper and the part has to be
// written in capitals.
bool Contains(std::string_view upper, std::string_view part) { return upper.find(part) != std::string_view::npos; }

// Changes ASCII letters alone, whatever the locale; bytes of UTF-8 sequences pass through
// unchanged.
std::string Upper(std::string_view text) {
    std::string upper(text);
    std::ranges::transform(upper, upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return upper;
}

// Pragma values go into SQL text, so only words from a fixed list (or a
// checked integer) ever do.
std::string PragmaWord(std::string_view param, const std::string& value, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) {
        // Returns the word from the list and not the caller's spelling, so wal and Wal both give
        // WAL.
        if (base::SameText(value, word)) return Upper(word);
    }
    std::string list;
    for (std::string_view word : words) list += (list.empty() ? "" : ", ") + std::string(word);
    throw TDbError("SQLite parameter " + std::string(param) + "=" + value + " is not one of " + list + ".");
}

std::int64_t PragmaNumber(std::string_view param, const std::string& value) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The end test refuses trailing text: from 20MB, from_chars would read 20 and report success.
    // A minus sign passes, and cache_size has a use for it, as SQLite takes a negative size as KiB
    // instead of pages.
    if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
        throw TDbError("SQLite parameter " + std::string(param) + "=" + value + " is not an integer.");
    }
    return number;
}

void BindAll(sqlite3* db, sqlite3_stmt* statement, const TDbRow& params) {
    for (std::size_t index = 0; index < params.size(); ++index) {
        // SQLite numbers parameters from 1, so params[0] goes to ?1. Placeholders beyond the last
        // value stay NULL.
        Check(db, BindValue(statement, static_cast<int>(index) + 1, params[index]));
    }
}

class TSqliteCursor final : public IDbCursor {
public:
    TSqliteCursor(sqlite3* db, TStatementHandle statement, std::vector<TColumnInfo> columns)
        : FDb(db), FStatement(std::move(statement)), FColumns(std::move(columns)) {
        // The first step surfaces locks and run-time errors at open; columns
        // of expressions learn their type from the first value.
        FHasRow = Step();
        for (std::size_t index = 0; index < FColumns.size(); ++index) {
            if (FColumns[index].FieldType != ftUnknown) continue;
            // With no row there is no value to judge by, so such a column counts as text. The type
            // is settled here once, and later rows are read by it even if their storage differs.
            const int storage = FHasRow ? sqlite3_column_type(FStatement.get(), static_cast<int>(index)) : SQLITE_TEXT;
            FColumns[index].FieldType = FieldTypeOfStorage(storage);
        }
    }

    const std::vector<TColumnInfo>& Columns() const override { return FColumns; }

    bool Fetch(TDbRow& row) override {
        // Stepping a finished statement would run it again from the start, so the end has to be
        // remembered.
        if (!FHasRow) return false;
        row.resize(FColumns.size());
        for (std::size_t index = 0; index < FColumns.size(); ++index) {
            row[index] = ReadValue(FStatement.get(), static_cast<int>(index), FColumns[index].FieldType);
        }
        // Stepping invalidates the current row's values, so it comes after the reads. An error on
        // the following row is therefore thrown by the call that has just filled this one.
        FHasRow = Step();
        return true;
    }

private:
    bool Step() {
        const int code = sqlite3_step(FStatement.get());
        if (code == SQLITE_ROW) return true;
        if (code == SQLITE_DONE) return false;
        Fail(FDb);
    }

    sqlite3* FDb;
    TStatementHandle FStatement;
    std::vector<TColumnInfo> FColumns;
    // True while the statement stands on a row that has not been handed out yet.
    bool FHasRow = false;
};

class TSqliteSession final : public IDbSession {
public:
    explicit TSqliteSession(TDatabaseHandle db) : FDb(std::move(db)) {}

    std::unique_ptr<IDbCursor> OpenCursor(const std::string& sql, const TDbRow& params) override {
        const char* tail = nullptr;
        TStatementHandle statement = Prepare(sql.c_str(), sql.size(), &tail);
        if (!statement) throw TDbError("The query text holds no SQL statement.");
        // Whitespace and semicolons after the statement pass, so a query may end in a semicolon.
        if (!IsBlank(tail)) throw TDbError("The query text holds more than one SQL statement.");
        BindAll(FDb.get(), statement.get(), params);
        std::vector<TColumnInfo> columns = DescribeColumns(statement.get());
        // The cursor's constructor already takes the first step, so binding and description must
        // be finished by now.
        return std::make_unique<TSqliteCursor>(FDb.get(), std::move(statement), std::move(columns));
    }

    std::int64_t Execute(const std::string& sql, const TDbRow& params) override {
        // Counted around the whole text: a SELECT changes nothing, and
        // sqlite3_changes() would still report the statement before it.
        const std::int64_t before = sqlite3_total_changes64(FDb.get());
        const char* next = sql.c_str();
        const char* const end = next + sql.size();
        bool bound = false;
        while (next < end) {
            // Moves next past the statement it compiled. Compiling one at a time lets a statement
            // use what an earlier one made, such as an INSERT into a table created just before it.
            TStatementHandle statement = Prepare(next, static_cast<std::size_t>(end - next), &next);
            if (!statement) continue;  // comments and blanks between statements
            if (!bound) {
                // Parameters belong to the first statement only.
                BindAll(FDb.get(), statement.get(), params);
                bound = true;
            }
            int code;
            while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
            }
            // Outside an explicit transaction, the statements before the failed one have already
            // been committed.
            if (code != SQLITE_DONE) Fail(FDb.get());
        }
        // The total also counts changes made by triggers and foreign key actions. If it stood at
        // 10 and two statements change 3 and 2 rows, the result is 15 - 10 = 5.
        return sqlite3_total_changes64(FDb.get()) - before;
    }

    std::string QuoteIdentifier(std::string_view name) const override {
        return QuoteName(name, '"', '"');
    }

    // The index counts from 0 and SQLite's numbered parameters from 1, so index 0 gives ?1.
    std::string Placeholder(std::size_t index) const override { return "?" + std::to_string(index + 1); }

    std::vector<std::string> PrimaryKeyColumns(const std::string& table) override {
        const auto cached = FKeys.find(table);
        if (cached != FKeys.end()) return cached->second;
        // The table name is a bound argument of the pragma function, never SQL text.
        static constexpr std::string_view Sql = "SELECT name, pk FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk";
        TStatementHandle statement = Prepare(Sql.data(), Sql.size(), nullptr);
        Check(FDb.get(), sqlite3_bind_text(statement.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT));
        std::vector<std::string> keys;
        int code;
        while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
            keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
        }
        if (code != SQLITE_DONE) Fail(FDb.get());
        // Reached after a complete read; an error above throws before anything is cached. The
        // entry then serves for the life of the session.
        return FKeys[table] = keys;
    }

    TDbRow InsertRow(const std::string& table, const std::vector<std::string>& columns, const TDbRow& values,
                     const std::vector<std::string>& generated) override {
        // Must come before the rowid is read, as that value belongs to the connection's latest
        // successful insert. Without generated columns the returned row is empty.
        Execute(InsertStatement(*this, table, columns), values);
        // Every auto-increment column of SQLite is the rowid itself.
        return TDbRow(generated.size(), static_cast<std::int64_t>(sqlite3_last_insert_rowid(FDb.get())));
    }

private:
    static bool IsBlank(const char* text) {
        for (; text && *text; ++text) {
            if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n' && *text != ';') return false;
        }
        return true;
    }

    // Text of nothing but blanks or comments compiles without an error to a null statement;
    // OpenCursor refuses that and Execute skips it.
    TStatementHandle Prepare(const char* sql, std::size_t size, const char** tail) {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v2(FDb.get(), sql, static_cast<int>(size), &raw, tail);
        TStatementHandle statement(raw);
        if (code != SQLITE_OK) Fail(FDb.get());
        return statement;
    }

    std::vector<TColumnInfo> DescribeColumns(sqlite3_stmt* statement) {
        const int count = sqlite3_column_count(statement);
        std::vector<TColumnInfo> columns(static_cast<std::size_t>(count));
        for (int index = 0; index < count; ++index) {
            TColumnInfo& column = columns[static_cast<std::size_t>(index)];
            column.Name = sqlite3_column_name(statement, index);
            // The names are those of the real table and column, not of aliases: for SELECT id AS
            // k, Name is k and BaseColumn is id. For an expression they are null.
            const char* table = sqlite3_column_table_name(statement, index);
            const char* origin = sqlite3_column_origin_name(statement, index);
            const char* declared = sqlite3_column_decltype(statement, index);
            const char* type = nullptr;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            // Columns of virtual tables (pragma functions among them) have no
            // metadata; like expressions, they cannot be written.
            if (table && origin &&
                sqlite3_table_column_metadata(FDb.get(), sqlite3_column_database_name(statement, index), table, origin,
                                              &type, nullptr, &notNull, &primaryKey, &autoIncrement) == SQLITE_OK) {
                column.BaseTable = table;
                column.BaseColumn = origin;
                // Being in the key is not enough for the test below: a column declared INT, or one
                // of two key columns, is an ordinary column and not the rowid.
                column.InPrimaryKey = primaryKey != 0;
                // An INTEGER PRIMARY KEY alone is the rowid, which SQLite assigns
                // whether or not AUTOINCREMENT was written.
                column.AutoIncrement =
                    column.InPrimaryKey && base::SameText(type ? type : "", "INTEGER") && PrimaryKeyColumns(table).size() == 1;
                // SQLite's own flag decides the type here and is set when AUTOINCREMENT was
                // written. A bare INTEGER PRIMARY KEY therefore has AutoIncrement set but the type
                // ftLargeint.
                column.FieldType = FieldTypeOf(declared ? declared : "", autoIncrement != 0);
            } else {
                // ftUnknown tells the cursor to settle the type from the first value. A table
                // column without a declared type takes the branch above and becomes ftWideString.
                column.FieldType = declared && *declared ? FieldTypeOf(declared, false) : ftUnknown;
            }
        }
        return columns;
    }

    TDatabaseHandle FDb;
    std::map<std::string, std::vector<std::string>> FKeys;
};

int OpenFlags(const TConnectionDefinition& definition, bool& utf16) {
    std::string mode;
    if (!FindParam(definition.Params, "OpenMode", mode)) mode = "CreateUTF8";
    utf16 = base::SameText(mode, "CreateUTF16");
    if (base::SameText(mode, "CreateUTF8") || utf16) return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (base::SameText(mode, "ReadWrite")) return SQLITE_OPEN_READWRITE;
    if (base::SameText(mode, "ReadOnly")) return SQLITE_OPEN_READONLY;
    throw TDbError("SQLite parameter OpenMode=" + mode + " is not one of CreateUTF8, CreateUTF16, ReadWrite, ReadOnly.");
}

// The pragmas the parameter lines ask for, in a fixed order.
std::vector<std::string> Pragmas(const TConnectionDefinition& definition, bool utf16, bool readOnly) {
    std::vector<std::string> pragmas;
    std::string value;
    if (utf16) pragmas.push_back("PRAGMA encoding = 'UTF-16'");
    // Only a writer can change the journal; a reader uses the file's own.
    if (!readOnly && FindParam(definition.Params, "JournalMode", value)) {
        pragmas.push_back("PRAGMA journal_mode = " +
                          PragmaWord("JournalMode", value, {"Delete", "Truncate", "Persist", "Memory", "WAL", "Off"}));
    }
    if (FindParam(definition.Params, "LockingMode", value)) {
        pragmas.push_back("PRAGMA locking_mode = " + PragmaWord("LockingMode", value, {"Normal", "Exclusive"}));
    }
    if (FindParam(definition.Params, "Synchronous", value)) {
        pragmas.push_back("PRAGMA synchronous = " + PragmaWord("Synchronous", value, {"Off", "Normal", "Full", "Extra"}));
    }
    if (FindParam(definition.Params, "ForeignKeys", value)) {
        pragmas.push_back("PRAGMA foreign_keys = " + PragmaWord("ForeignKeys", value, {"On", "Off"}));
    }
    if (FindParam(definition.Params, "CacheSize", value)) {
        pragmas.push_back("PRAGMA cache_size = " + std::to_string(PragmaNumber("CacheSize", value)));
    }
    return pragmas;
}

}  // namespace

int FieldTypeOf(std::string_view declaredType, bool autoIncrement) {
    // Cuts off the length or precision: DECIMAL(10,2) becomes DECIMAL. Without a bracket, find
    // returns npos and the whole text is kept.
    const std::string type = Upper(declaredType.substr(0, declaredType.find('(')));
    const auto is = [&type](std::initializer_list<std::string_view> names) {
        // A blank before the bracket, as in DECIMAL (10,2), is still there after the cut and would
        // defeat the exact comparison.
        std::string trimmed = type;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        return std::ranges::find(names, trimmed) != names.end();
    };
    if (autoIncrement) return ftAutoInc;
    if (is({"BOOLEAN", "BOOL"})) return ftBoolean;
    if (is({"DATE"})) return ftDate;
    if (is({"TIME"})) return ftTime;
    if (is({"DATETIME", "TIMESTAMP"})) return ftDateTime;
    if (is({"REAL", "FLOAT", "DOUBLE", "DOUBLE PRECISION", "NUMERIC", "DECIMAL"})) return ftFloat;
    // Substring tests follow the exact names and keep the order of SQLite's affinity rules, INT
    // before CHAR. BIGINT matches here, and VARCHAR(20) goes on to the next test.
    if (Contains(type, "INT")) return ftLargeint;
    if (Contains(type, "CHAR") || Contains(type, "CLOB") || Contains(type, "TEXT")) return ftWideString;
    if (is({"BLOB"})) return ftBlob;
    return ftWideString;
}

std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition) {
    if (!definition.Password.empty()) {
        throw TDbError("SQLite files cannot be encrypted by this host; remove the Password setting.");
    }
    bool utf16 = false;
    const int flags = OpenFlags(definition, utf16);
    // Built before the file is opened, so a bad parameter value throws without creating a
    // database.
    const std::vector<std::string> pragmas = Pragmas(definition, utf16, (flags & SQLITE_OPEN_READONLY) != 0);

    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(definition.Database.c_str(), &raw, flags, nullptr);
    // SQLite usually returns a handle even when opening fails. It carries the message and must be
    // closed, so it gets an owner before the code is examined.
    TDatabaseHandle db(raw);
    if (!db) throw TDbError("SQLite could not allocate a connection.");
    if (code != SQLITE_OK) Fail(db.get(), "Cannot open database \"" + definition.Database + "\"");
    sqlite3_extended_result_codes(db.get(), 1);

    std::string busy;
    Check(db.get(), sqlite3_busy_timeout(db.get(), FindParam(definition.Params, "BusyTimeout", busy)
                                                        ? static_cast<int>(PragmaNumber("BusyTimeout", busy))
                                                        : DefaultBusyTimeoutMs));
    auto session = std::make_unique<TSqliteSession>(std::move(db));
    for (const std::string& pragma : pragmas) session->Execute(pragma, {});
    return session;
}

}  // namespace corvane::services::database::sqlite
