/*
 * Runs SQL through an ODBC driver manager and turns ODBC's types, rows and diagnostics into the
 * driver-neutral types of Driver.h. Connect builds a connection string, opens the environment and
 * connection handles and gives both to a session. The session's Run prepares, binds and executes a
 * statement on a new handle; a cursor takes that handle over and reads each column with
 * SQLGetData. Return codes that matter go through Check, which raises the driver's own messages as
 * TDbError. The session also remembers the server product, which decides how an insert returns
 * generated keys, and the primary keys of tables it has described.
 */
#include "services/database/drivers/odbc/OdbcDriver.h"

#include "base/AsciiCase.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <map>

namespace corvane::services::database::odbc {

namespace {

constexpr unsigned DefaultLoginTimeoutSeconds = 15;
constexpr SQLSMALLINT SqlServerTime = -154;  // SQL_SS_TIME2 of SQL Server's drivers

// An ODBC handle, freed with its owner's scope.
class THandle {
public:
    // `parent` is the environment for a connection and the connection for a statement; an
    // environment has none. When allocation fails the constructor throws, so the destructor never
    // sees a null handle.
    THandle(SQLSMALLINT type, SQLHANDLE parent) : FType(type) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &FHandle))) throw TDbError("ODBC could not allocate a handle.");
    }
    ~THandle() {
        // A connection has to be disconnected before it can be freed. One that was allocated but
        // never opened skips this step.
        if (FType == SQL_HANDLE_DBC && FConnected) SQLDisconnect(FHandle);
        SQLFreeHandle(FType, FHandle);
    }
    // Not copyable, because two owners would free the same handle twice. Ownership moves by way of
    // unique_ptr instead.
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    SQLHANDLE Get() const { return FHandle; }
    SQLSMALLINT Type() const { return FType; }
    void SetConnected() { FConnected = true; }

private:
    SQLSMALLINT FType;
    SQLHANDLE FHandle = SQL_NULL_HANDLE;
    bool FConnected = false;
};

// The driver's and server's own messages of the last call on `handle`.
[[noreturn]] void Fail(const THandle& handle) {
    std::string text;
    SQLCHAR state[6], message[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Records are numbered from 1, and the loop ends at the first number that yields none. Several
    // messages are joined with line breaks; one longer than the buffer is cut and still counts as
    // a success.
    for (SQLSMALLINT record = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(handle.Type(), handle.Get(), record, state, &native, message, sizeof message, &length));
         ++record) {
        text += (text.empty() ? "" : "\n") + std::string(reinterpret_cast<char*>(message));
    }
    throw TDbError(text.empty() ? "The ODBC driver gave no reason." : text);
}

// SQL_NO_DATA passes as well, because an UPDATE or DELETE that touches no row returns it from
// SQLExecute. Callers for whom it means the end of the data test for it before calling this.
void Check(const THandle& handle, SQLRETURN code) {
    if (!SQL_SUCCEEDED(code) && code != SQL_NO_DATA) Fail(handle);
}

// A connection-string value as it stands, or in braces ("}" doubled) when it
// holds a character that could end it or start another key.
std::string Braced(const std::string& value) {
    // An empty value and one with a space at either end are braced too, since a bare value could
    // lose them. For example, `a;b` becomes `{a;b}` and `a}b` becomes `{a}}b}`.
    const bool plain = value.find_first_of(";{}=") == std::string::npos && !value.empty() && value.front() != ' ' &&
                       value.back() != ' ';
    if (plain) return value;
    std::string braced = "{";
    for (char c : value) {
        if (c == '}') braced += '}';
        braced += c;
    }
    return braced + "}";
}

bool IsYes(const std::string& value) {
    return base::SameText(value, "Yes") || base::SameText(value, "True") || value == "1";
}

bool IsInteger(int fieldType) {
    return fieldType == ftSmallint || fieldType == ftInteger || fieldType == ftLargeint || fieldType == ftAutoInc ||
           fieldType == ftByte || fieldType == ftWord || fieldType == ftShortint;
}

// Reads all of a character or binary column in pieces.
std::string ReadLong(const THandle& statement, SQLUSMALLINT column, SQLSMALLINT cType, bool& null) {
    std::string value;
    char buffer[8192];
    for (;;) {
        SQLLEN size = 0;
        const SQLRETURN code = SQLGetData(statement.Get(), column, cType, buffer, sizeof buffer, &size);
        // Reported when an earlier call has already delivered the whole value; what was gathered
        // so far is the result.
        if (code == SQL_NO_DATA) break;
        Check(statement, code);
        if (size == SQL_NULL_DATA) {
            null = true;
            return {};
        }
        // Character data carries a terminator in each piece.
        const SQLLEN room = static_cast<SQLLEN>(sizeof buffer) - (cType == SQL_C_CHAR ? 1 : 0);
        // `size` is what was left before this call, not what the call delivered, so it is capped
        // at the room in the buffer. SQL_NO_TOTAL means the driver does not know the rest, in
        // which case the piece is a full one.
        value.append(buffer, static_cast<std::size_t>(size == SQL_NO_TOTAL || size > room ? room : size));
        // SQL_SUCCESS marks the last piece; a cut piece returns SQL_SUCCESS_WITH_INFO and the loop
        // goes on.
        if (code == SQL_SUCCESS) break;
    }
    null = false;
    return value;
}

// Reads an executed statement forward, without bound column buffers. It owns the statement handle,
// and that handle belongs to the session's connection, so a cursor must be destroyed before its
// session.
class TOdbcCursor final : public IDbCursor {
public:
    TOdbcCursor(std::unique_ptr<THandle> statement, std::vector<TColumnInfo> columns)
        : FStatement(std::move(statement)), FColumns(std::move(columns)) {}

    const std::vector<TColumnInfo>& Columns() const override { return FColumns; }

    bool Fetch(TDbRow& row) override {
        const SQLRETURN code = SQLFetch(FStatement->Get());
        if (code == SQL_NO_DATA) return false;
        Check(*FStatement, code);
        row.assign(FColumns.size(), {});
        // ODBC numbers columns from 1. They are read from left to right because many drivers let
        // SQLGetData move only forward within a row.
        for (std::size_t index = 0; index < FColumns.size(); ++index) row[index] = Read(static_cast<SQLUSMALLINT>(index + 1), FColumns[index].FieldType);
        return true;
    }

private:
    // Reads a fixed-size value and returns false for NULL, in which case `value` keeps what the
    // caller put there. T must match the C type named by `cType`, because the driver writes that
    // type's size whatever T is.
    template <typename T>
    bool Get(SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
        SQLLEN size = 0;
        Check(*FStatement, SQLGetData(FStatement->Get(), column, cType, &value, sizeof value, &size));
        return size != SQL_NULL_DATA;
    }

    // Picks the C type to ask for from the field type, and leaves the conversion from the column's
    // SQL type to the driver.
    TDbValue Read(SQLUSMALLINT column, int fieldType) {
        if (IsInteger(fieldType)) {
            SQLBIGINT number = 0;
            return Get(column, SQL_C_SBIGINT, number) ? TDbValue{std::int64_t{number}} : TDbValue{};
        }
        if (fieldType == ftBoolean) {
            SQLCHAR flag = 0;
            return Get(column, SQL_C_BIT, flag) ? TDbValue{flag != 0} : TDbValue{};
        }
        if (fieldType == ftFloat) {
            // Decimals through their exact text.
            bool null = false;
            const std::string text = ReadLong(*FStatement, column, SQL_C_CHAR, null);
            double number = 0;
            if (null) return {};
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            // Text that is not a number to its last character is handed on as text, so the value
            // is not lost.
            return error == std::errc() && end == text.data() + text.size() ? TDbValue{number} : TDbValue{text};
        }
        if (fieldType == ftDate || fieldType == ftTime || fieldType == ftDateTime) {
            SQL_TIMESTAMP_STRUCT stamp{};
            if (!Get(column, SQL_C_TYPE_TIMESTAMP, stamp)) return {};
            // The fraction counts nanoseconds and is cut, not rounded, to milliseconds: 123456789
            // becomes 123.
            json::DateTimeParts parts{stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second,
                                      static_cast<int>(stamp.fraction / 1000000)};
            // A time converted to a timestamp gets a date from the driver, commonly today's. It is
            // replaced by 30 December 1899, day zero of the date-time encoding, so equal times
            // compare equal.
            if (fieldType == ftTime) {
                parts.year = 1899, parts.month = 12, parts.day = 30;
            } else if (fieldType == ftDate) {
                // A date keeps no time of day, whatever the driver filled in.
                parts.hour = parts.minute = parts.second = parts.millisecond = 0;
            }
            return TDbDateTime{json::EncodeDateTime(parts), fieldType};
        }
        bool null = false;
        std::string bytes = ReadLong(*FStatement, column, fieldType == ftBlob ? SQL_C_BINARY : SQL_C_CHAR, null);
        if (null) return {};
        return fieldType == ftBlob ? TDbValue{TDbBytes{std::move(bytes)}} : TDbValue{std::move(bytes)};
    }

    std::unique_ptr<THandle> FStatement;
    std::vector<TColumnInfo> FColumns;
};

// Storage of bound parameter values while the statement runs.
struct TBoundValue {
    SQLBIGINT Integer = 0;
    double Real = 0;
    SQLCHAR Flag = 0;
    SQL_TIMESTAMP_STRUCT Stamp{};
    std::string Bytes;
    // SQL_NULL_DATA for a NULL, the byte count for text and bytes, and 0 for the fixed-size types.
    SQLLEN Indicator = 0;
};

class TOdbcSession final : public IDbSession {
public:
    // Takes over both handles of an open connection and asks for the product name once. The call's
    // result is not checked: without an answer the name stays empty and InsertRow uses the
    // RETURNING form.
    TOdbcSession(std::unique_ptr<THandle> environment, std::unique_ptr<THandle> connection)
        : FEnvironment(std::move(environment)), FConnection(std::move(connection)) {
        SQLCHAR name[256] = {};
        SQLSMALLINT length = 0;
        SQLGetInfo(FConnection->Get(), SQL_DBMS_NAME, name, sizeof name, &length);
        FDbms = reinterpret_cast<char*>(name);
    }

    // `values` may go when this returns, because the parameters are read during SQLExecute and
    // that has finished inside Run.
    std::unique_ptr<IDbCursor> OpenCursor(const std::string& sql, const TDbRow& params) override {
        std::vector<TBoundValue> values;
        auto statement = Run(sql, params, values);
        std::vector<TColumnInfo> columns = Describe(*statement);
        return std::make_unique<TOdbcCursor>(std::move(statement), std::move(columns));
    }

    std::int64_t Execute(const std::string& sql, const TDbRow& params) override {
        std::vector<TBoundValue> values;
        auto statement = Run(sql, params, values);
        std::int64_t affected = 0;
        // Adds up the counts of every result in a batch: 3 updated rows and 2 deleted ones give 5.
        // A result without a row count, such as a SELECT, usually reports -1 and is left out.
        for (SQLRETURN more = SQL_SUCCESS; SQL_SUCCEEDED(more); more = SQLMoreResults(statement->Get())) {
            SQLLEN count = 0;
            if (SQL_SUCCEEDED(SQLRowCount(statement->Get(), &count)) && count > 0) affected += count;
        }
        return affected;
    }

    std::string QuoteIdentifier(std::string_view name) const override {
        return QuoteName(name, '[', ']');
    }

    std::string Placeholder(std::size_t) const override { return "?"; }

    std::vector<std::string> PrimaryKeyColumns(const std::string& table) override {
        THandle statement(SQL_HANDLE_STMT, FConnection->Get());
        // A writable copy, as the ODBC call takes a pointer to non-const characters.
        std::string name = table;
        Check(statement, SQLPrimaryKeys(statement.Get(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()),
                                        static_cast<SQLSMALLINT>(name.size())));
        std::vector<std::pair<std::int64_t, std::string>> keys;
        for (SQLRETURN code; (code = SQLFetch(statement.Get())) != SQL_NO_DATA;) {
            Check(statement, code);
            bool null = false;
            // Columns 4 and 5 of the SQLPrimaryKeys result are the column name and its position in
            // the key. They are read in that order, as forward-only drivers require.
            std::string column = ReadLong(statement, 4, SQL_C_CHAR, null);
            SQLBIGINT sequence = 0;
            SQLLEN size = 0;
            Check(statement, SQLGetData(statement.Get(), 5, SQL_C_SBIGINT, &sequence, sizeof sequence, &size));
            keys.emplace_back(sequence, std::move(column));
        }
        // Pairs sort by their first member, the key position, so a composite key comes back in its
        // declared order.
        std::ranges::sort(keys);
        std::vector<std::string> names;
        for (auto& key : keys) names.push_back(std::move(key.second));
        return names;
    }

    // Returns the generated values in the order of `generated`. With nothing to return it runs a
    // plain insert; otherwise the insert's own result row, or a second query on SQLite, supplies
    // them.
    TDbRow InsertRow(const std::string& table, const std::vector<std::string>& columns, const TDbRow& values,
                     const std::vector<std::string>& generated) override {
        if (generated.empty()) {
            Execute(InsertStatement(*this, table, columns), values);
            return {};
        }
        std::vector<TBoundValue> bound;
        std::unique_ptr<THandle> statement;
        if (FDbms == "SQLite") {
            // SQLite's ODBC driver gives no rows for INSERT ... RETURNING.
            Execute(InsertStatement(*this, table, columns), values);
            // last_insert_rowid() is kept per connection, so this reads the row inserted just
            // above and not one from another session.
            statement = Run("SELECT last_insert_rowid()", {}, bound);
        } else {
            statement = Run(InsertReturning(*this, FDbms == "Microsoft SQL Server", table, columns, generated), values, bound);
        }
        // Generated columns are auto-increment integers, whatever a driver
        // describes for the result of an INSERT.
        std::vector<TColumnInfo> integers(generated.size());
        // Set by hand in place of calling Describe, so the cursor reads every generated column as
        // a 64-bit integer.
        for (TColumnInfo& column : integers) column.FieldType = ftLargeint;
        TOdbcCursor cursor(std::move(statement), std::move(integers));
        TDbRow row;
        // When the statement yields no row, the answer still has one null per generated column, so
        // callers can index it without a size check.
        if (!cursor.Fetch(row)) row.assign(generated.size(), {});
        return row;
    }

private:
    // Prepares, binds and executes on a new statement handle, which the caller then owns. `values`
    // belongs to the caller and must be empty or disposable, since it is overwritten here.
    std::unique_ptr<THandle> Run(const std::string& sql, const TDbRow& params, std::vector<TBoundValue>& values) {
        auto statement = std::make_unique<THandle>(SQL_HANDLE_STMT, FConnection->Get());
        Check(*statement, SQLPrepare(statement->Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                                     static_cast<SQLINTEGER>(sql.size())));
        // Sized once before the first Bind: a later resize could move the elements away from the
        // addresses the driver holds.
        values.resize(params.size());
        for (std::size_t index = 0; index < params.size(); ++index) Bind(*statement, index, params[index], values[index]);
        Check(*statement, SQLExecute(statement->Get()));
        return statement;
    }

    // Copies the value into `bound` and registers that copy, choosing the C type, SQL type and
    // size from the value's kind. `index` counts from 0 and becomes ODBC's parameter number, which
    // counts from 1.
    static void Bind(const THandle& statement, std::size_t index, const TDbValue& value, TBoundValue& bound) {
        SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
        SQLPOINTER data = nullptr;
        SQLULEN size = 0;
        SQLLEN length = 0;
        if (IsNull(value)) {
            bound.Indicator = SQL_NULL_DATA;
        } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
            bound.Integer = *number;
            cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, data = &bound.Integer, size = 19;
        } else if (const auto* real = std::get_if<double>(&value)) {
            bound.Real = *real;
            cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, data = &bound.Real, size = 15;
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            bound.Flag = *flag ? 1 : 0;
            cType = SQL_C_BIT, sqlType = SQL_BIT, data = &bound.Flag, size = 1;
        } else if (const auto* date = std::get_if<TDbDateTime>(&value)) {
            const json::DateTimeParts p = json::DecodeDateTime(date->Value);
            // Milliseconds go out as nanoseconds, so 250 becomes 250000000. The whole timestamp is
            // sent for dates and times too; the value's kind is not looked at here.
            bound.Stamp = {static_cast<SQLSMALLINT>(p.year), static_cast<SQLUSMALLINT>(p.month), static_cast<SQLUSMALLINT>(p.day),
                           static_cast<SQLUSMALLINT>(p.hour), static_cast<SQLUSMALLINT>(p.minute),
                           static_cast<SQLUSMALLINT>(p.second), static_cast<SQLUINTEGER>(p.millisecond) * 1000000};
            // 23 is the length of `yyyy-mm-dd hh:mm:ss.fff`, and 3 is its number of fractional
            // digits.
            cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, data = &bound.Stamp, size = 23, digits = 3;
        } else {
            const auto* bytes = std::get_if<TDbBytes>(&value);
            bound.Bytes = bytes ? bytes->Bytes : std::get<std::string>(value);
            if (bytes) cType = SQL_C_BINARY, sqlType = SQL_VARBINARY;
            data = bound.Bytes.data();
            // The declared size is at least 1, since drivers may refuse a zero column size. The
            // indicator still carries the real length, so an empty string arrives empty and not as
            // one character.
            size = std::max<SQLULEN>(bound.Bytes.size(), 1);
            length = static_cast<SQLLEN>(bound.Bytes.size());
            bound.Indicator = length;
        }
        if (!IsNull(value) && !std::holds_alternative<std::string>(value) && !std::holds_alternative<TDbBytes>(value)) {
            bound.Indicator = 0;
        }
        Check(statement, SQLBindParameter(statement.Get(), static_cast<SQLUSMALLINT>(index + 1), SQL_PARAM_INPUT, cType,
                                          sqlType, size, digits, data, length, &bound.Indicator));
    }

    // Reads a text attribute of a result column, or gives an empty string when the driver cannot
    // supply it. Describe treats that answer like a column without a base table.
    static std::string Attribute(const THandle& statement, SQLUSMALLINT column, SQLUSMALLINT field) {
        char text[256] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLColAttribute(statement.Get(), column, field, text, sizeof text, &length, nullptr))) return {};
        return text;
    }

    // Builds the column list of an executed statement. It has to run before rows are fetched for
    // values, because the field types it sets decide how the cursor reads them.
    std::vector<TColumnInfo> Describe(const THandle& statement) {
        SQLSMALLINT count = 0;
        Check(statement, SQLNumResultCols(statement.Get(), &count));
        std::vector<TColumnInfo> columns(static_cast<std::size_t>(count));
        for (SQLUSMALLINT index = 1; index <= count; ++index) {
            TColumnInfo& column = columns[index - 1];
            SQLCHAR name[256] = {};
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            Check(statement, SQLDescribeCol(statement.Get(), index, name, sizeof name, &nameLength, &type, &size, &digits, &nullable));
            column.Name = reinterpret_cast<char*>(name);
            column.BaseTable = Attribute(statement, index, SQL_DESC_BASE_TABLE_NAME);
            column.BaseColumn = column.BaseTable.empty() ? "" : Attribute(statement, index, SQL_DESC_BASE_COLUMN_NAME);
            // Base table and base column are kept as a pair; if the driver names just one of them,
            // the column counts as computed.
            if (column.BaseColumn.empty()) column.BaseTable.clear();
            if (!column.BaseTable.empty()) {
                // Starts as false because the next call is not checked; a driver without this
                // attribute leaves the column an ordinary one.
                SQLLEN autoIncrement = SQL_FALSE;
                SQLColAttribute(statement.Get(), index, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoIncrement);
                column.AutoIncrement = autoIncrement == SQL_TRUE;
                const auto keys = Keys(column.BaseTable);
                column.InPrimaryKey = std::ranges::find(keys, column.BaseColumn) != keys.end();
            }
            column.FieldType = FieldTypeOf(type, column.AutoIncrement);
        }
        return columns;
    }

    // Asks the catalogue once per table and keeps the answer for the life of the session, so a
    // query with ten columns of one table costs one lookup. A key changed later in the session is
    // not noticed.
    const std::vector<std::string>& Keys(const std::string& table) {
        const auto cached = FKeys.find(table);
        if (cached != FKeys.end()) return cached->second;
        // The right side is evaluated first, so a failing lookup throws before an entry is made
        // and no empty key list is cached.
        return FKeys[table] = PrimaryKeyColumns(table);
    }

    // Declared before the connection so that it is destroyed after it: ODBC does not free an
    // environment that still has connections.
    std::unique_ptr<THandle> FEnvironment;
    std::unique_ptr<THandle> FConnection;
    std::string FDbms;  // the server product, as the driver names it
    std::map<std::string, std::vector<std::string>> FKeys;
};

}  // namespace

int FieldTypeOf(int sqlType, bool autoIncrement) {
    const bool integer = sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER || sqlType == SQL_BIGINT;
    // Auto-increment counts for integer types alone; a DECIMAL identity column, for instance,
    // stays ftFloat.
    if (integer && autoIncrement) return ftAutoInc;
    switch (sqlType) {
    case SQL_BIT: return ftBoolean;
    case SQL_TINYINT: return ftByte;
    case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: return ftFloat;
    // The date and time types appear under two codes each, as some drivers still report the older
    // ODBC 2 ones.
    case SQL_TYPE_DATE:
    case SQL_DATE: return ftDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SqlServerTime: return ftTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ftBlob;
    // Character types end up here together with types that have no closer match, such as SQL_GUID,
    // and are read as text.
    default: return ftWideString;
    }
}

std::string InsertReturning(const IDbSession& session, bool sqlServer, const std::string& table,
                            const std::vector<std::string>& columns, const std::vector<std::string>& generated) {
    // The values of this very insert, whatever other sessions and triggers do.
    if (sqlServer) return InsertStatement(session, table, columns, "OUTPUT " + QuotedList(session, generated, "INSERTED."));
    return InsertStatement(session, table, columns) + " RETURNING " + QuotedList(session, generated);
}

// Gives the default when there is no LoginTimeout line. The value must be a whole unsigned number:
// "30" passes, while "30s", "-1" and an empty value throw.
unsigned LoginTimeout(const TConnectionDefinition& definition) {
    std::string value;
    unsigned seconds = DefaultLoginTimeoutSeconds;
    if (FindParam(definition.Params, "LoginTimeout", value)) {
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
            throw TDbError("MSSQL parameter LoginTimeout=" + value + " is not a number.");
        }
    }
    return seconds;
}

// Builds `KEY=value;` pairs from the definition, passing every value through Braced so that a
// semicolon in a password cannot start a new key. Typed settings take precedence over the
// parameter lines of the same meaning.
std::string ConnectionString(const TConnectionDefinition& definition) {
    std::string value, text;
    const auto add = [&text](const char* key, const std::string& v) { text += std::string(key) + "=" + Braced(v) + ";"; };
    std::string driver = "FreeTDS";
    FindParam(definition.Params, "ODBCDriver", driver);
    add("DRIVER", driver);
    std::string database = definition.Database;
    if (database.empty()) FindParam(definition.Params, "Database", database);
    if (database.empty()) throw TDbError("MSSQL needs a database name: set DataBase.");
    if (FindParam(definition.Params, "Server", value) && !value.empty()) add("SERVER", value);
    if (FindParam(definition.Params, "Port", value) && !value.empty()) add("PORT", value);
    add("DATABASE", database);
    // A trusted connection sends no user or password, even when the definition has them.
    if (FindParam(definition.Params, "OSAuthent", value) && IsYes(value)) {
        add("Trusted_Connection", "Yes");
    } else {
        std::string user = definition.UserName, password = definition.Password;
        // UserName is looked up when the User_Name line is absent, not when it is present and
        // empty.
        if (user.empty() && !FindParam(definition.Params, "User_Name", user)) FindParam(definition.Params, "UserName", user);
        if (password.empty()) FindParam(definition.Params, "Password", password);
        if (!user.empty()) add("UID", user);
        if (!password.empty()) add("PWD", password);
    }
    if (FindParam(definition.Params, "ApplicationName", value) && !value.empty()) add("APP", value);
    if (FindParam(definition.Params, "Encrypt", value) && !value.empty()) {
        add("Encryption", IsYes(value) ? "require" : base::SameText(value, "Strict") ? "strict" : "off");
    }
    // Character columns and parameters cross as plain SQL_C_CHAR bytes, so the driver has to be
    // told which encoding those bytes use.
    add("ClientCharset", "UTF-8");
    return text;
}

// The definition is checked before any handle exists, so a bad setting fails without touching the
// network.
std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition) {
    const std::string text = ConnectionString(definition);
    const unsigned timeout = LoginTimeout(definition);
    auto environment = std::make_unique<THandle>(SQL_HANDLE_ENV, SQLHANDLE{});
    // The ODBC version must be set before a connection is allocated; the driver manager refuses
    // the allocation otherwise.
    Check(*environment, SQLSetEnvAttr(environment->Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    auto connection = std::make_unique<THandle>(SQL_HANDLE_DBC, environment->Get());
    // Set before connecting, as the login time-out applies to the connection attempt. Neither
    // result is checked, so a driver that does not know one of these attributes still connects.
    SQLSetConnectAttr(connection->Get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    SQLSetConnectAttr(connection->Get(), SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    std::string in = text;
    // SQL_DRIVER_NOPROMPT keeps the driver from opening a dialog; an incomplete connection string
    // is an error instead.
    Check(*connection, SQLDriverConnect(connection->Get(), nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                                        static_cast<SQLSMALLINT>(in.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    // Reached after a successful connection, so that a failed attempt is freed without a
    // disconnect.
    connection->SetConnected();
    return std::make_unique<TOdbcSession>(std::move(environment), std::move(connection));
}

}  // namespace corvane::services::database::odbc
