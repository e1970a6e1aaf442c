/*
 * Opens a PostgreSQL connection through libpq and serves it as a session that runs statements,
 * inserts rows and looks up keys. Connect turns the definition into libpq options, checks the link
 * and hands its ownership to the session. Parameters go out as text, apart from bytes, which go in
 * binary; results come back as text and are converted by field type. OpenCursor describes the
 * result's columns before the cursor takes the result, since the cursor picks its conversions from
 * that description. Catalog facts about base tables stay in the session, so later results from the
 * same table need no second lookup.
 */
#include "services/database/drivers/postgres/PostgresDriver.h"

#include "base/AsciiCase.h"
#include "services/database/ValueForms.h"
#include "services/database/drivers/StoredDateTime.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <map>

namespace corvane::services::database::postgres {

namespace {

// PQfinish is also what frees a connection that failed to open, so the handle can own one before
// its status is known.
struct TFinish {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct TClear {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TConnectionHandle = std::unique_ptr<PGconn, TFinish>;
using TResultHandle = std::unique_ptr<PGresult, TClear>;

constexpr int DefaultLoginTimeoutSeconds = 15;

// Type oids of the server's built-in types (pg_type.dat).
enum : unsigned {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26, Float4Oid = 700,
    Float8Oid = 701, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestampTzOid = 1184, TimeTzOid = 1266,
    NumericOid = 1700,
};

// libpq ends its messages with a newline, which would otherwise end up inside the exception text.
// Null, or text of nothing but newlines and blanks, becomes the fixed sentence.
std::string TrimmedMessage(const char* text) {
    std::string message = text ? text : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message.empty() ? "The PostgreSQL server gave no reason." : message;
}

// The text form libpq sends for a value; bytes go in binary form.
struct TParam {
    // For a binary value these are raw bytes that may contain zeros, so the length has to travel
    // with them.
    std::string Text;
    // Kept apart from the text, since an empty string is a value of its own.
    bool Null = false;
    bool Binary = false;
};

// Run sends no type oids, so the server infers each parameter's type from the statement. The text
// must be one that type accepts as input, such as 42, true or 0.1.
TParam ParamOf(const TDbValue& value) {
    struct TVisitor {
        TParam operator()(std::monostate) const { return {{}, true}; }
        TParam operator()(std::int64_t number) const { return {std::to_string(number)}; }
        TParam operator()(double number) const { return {FormatFloatExact(number)}; }
        TParam operator()(bool flag) const { return {flag ? "true" : "false"}; }
        TParam operator()(const std::string& text) const { return {text}; }
        TParam operator()(const TDbBytes& bytes) const { return {bytes.Bytes, false, true}; }
        TParam operator()(const TDbDateTime& date) const { return {StoredDateTimeText(date.Value, date.Kind)}; }
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, so 0.1 goes out as 0.1. That form needs at most 24 characters, which is why the
        // 32-byte buffer suffices and no error is checked.
        static std::string FormatFloatExact(double number) {
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, number).ptr;
            return std::string(text, end);
        }
    };
    return std::visit(TVisitor{}, value);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// bytea in the server's text output ("\x" and two hex digits a byte).
TDbValue ReadBytes(std::string_view text) {
    // Without the prefix nothing is decoded: the characters themselves become the bytes.
    if (text.substr(0, 2) != "\\x") return TDbBytes{std::string(text)};
    std::string bytes;
    bytes.reserve((text.size() - 2) / 2);
    // Starts behind the two-character prefix and takes one pair a step. In \x4869 the pairs 48 and
    // 69 give 4 * 16 + 8 = 72 and 6 * 16 + 9 = 105, the two bytes of "Hi".
    for (std::size_t at = 2; at + 1 < text.size(); at += 2) {
        bytes += static_cast<char>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1]));
    }
    return TDbBytes{std::move(bytes)};
}

// A value in the server's text output as a value of `fieldType`; text that
// does not read as the type stays text.
TDbValue ReadValue(std::string_view text, int fieldType) {
    switch (fieldType) {
    case ftBoolean:
        return text == "t";
    case ftBlob:
        return ReadBytes(text);
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftAutoInc: {
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // from_chars stops at the first character it cannot use and still reports success, so
        // without the end test 12abc would read as 12. Leaving the switch returns the text
        // instead.
        if (error == std::errc() && end == text.data() + text.size()) return number;
        break;
    }
    case ftFloat: {
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // Numeric columns come through here too and become the nearest double; a number beyond the
        // range of double fails the test and stays text.
        if (error == std::errc() && end == text.data() + text.size()) return number;
        break;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // Zones come as "+hh[:mm]" after the time; the session runs in UTC.
        std::string_view plain = text;
        // The search starts at the first colon because the hyphens of the date lie before it:
        // 2024-05-01 12:30:00+00 is cut at the plus sign and leaves 2024-05-01 12:30:00. For a
        // plain date it starts at the end of the text and finds nothing.
        const auto zone = plain.find_first_of("+-", fieldType == ftDate ? plain.size() : plain.find(':'));
        if (zone != std::string_view::npos) plain = plain.substr(0, zone);
        if (auto value = ParseStoredDateTime(plain)) return TDbDateTime{*value, fieldType};
        break;
    }
    default:
        break;
    }
    return std::string(text);
}

// The result is complete in client memory when the cursor gets it, so fetching needs no connection
// and other statements may run in between.
class TPostgresCursor final : public IDbCursor {
public:
    TPostgresCursor(TResultHandle result, std::vector<TColumnInfo> columns)
        : FResult(std::move(result)), FColumns(std::move(columns)), FCount(PQntuples(FResult.get())) {}

    const std::vector<TColumnInfo>& Columns() const override { return FColumns; }

    bool Fetch(TDbRow& row) override {
        if (FNext >= FCount) return false;
        row.resize(FColumns.size());
        for (int index = 0; index < static_cast<int>(FColumns.size()); ++index) {
            // PQgetvalue returns an empty string for NULL as well, so this test has to come first.
            // Assigning an empty value also clears what the caller's reused row held before.
            if (PQgetisnull(FResult.get(), FNext, index)) {
                row[static_cast<std::size_t>(index)] = {};
                continue;
            }
            const std::string_view text(PQgetvalue(FResult.get(), FNext, index),
                                        static_cast<std::size_t>(PQgetlength(FResult.get(), FNext, index)));
            row[static_cast<std::size_t>(index)] = ReadValue(text, FColumns[static_cast<std::size_t>(index)].FieldType);
        }
        ++FNext;
        return true;
    }

private:
    // Must stay declared before FCount: members are initialised in declaration order, and the
    // count is read from this handle after the parameter has been moved from.
    TResultHandle FResult;
    std::vector<TColumnInfo> FColumns;
    int FCount;
    int FNext = 0;
};

// What the catalog says about the columns of one table.
struct TTableInfo {
    std::string Name;
    // Attribute numbers keep a gap where a column was dropped, so they cannot serve as vector
    // positions.
    std::map<int, std::string> Columns;  // by attribute number
    std::map<int, bool> AutoIncrement;
    std::map<int, bool> InPrimaryKey;
};

class TPostgresSession final : public IDbSession {
public:
    explicit TPostgresSession(TConnectionHandle connection) : FConnection(std::move(connection)) {}

    std::unique_ptr<IDbCursor> OpenCursor(const std::string& sql, const TDbRow& params) override {
        TResultHandle result = Run(sql, params);
        // Has to run before the result is moved into the cursor. It may query the catalog itself,
        // which works because the first result has already arrived in full.
        std::vector<TColumnInfo> columns = DescribeColumns(result.get());
        return std::make_unique<TPostgresCursor>(std::move(result), std::move(columns));
    }

    std::int64_t Execute(const std::string& sql, const TDbRow& params) override {
        // PQexecParams accepts a single statement, so text with parameters cannot be a script.
        if (!params.empty()) return Affected(Run(sql, params).get());
        // Without parameters the text may hold several statements; count them all.
        if (!PQsendQuery(FConnection.get(), sql.c_str())) Fail();
        std::int64_t affected = 0;
        std::string error;
        // libpq takes no new command until PQgetResult has returned null, so the loop runs on
        // after an error and keeps the first message. An UPDATE of 3 rows followed by a DELETE of
        // 2 adds up to 5.
        while (PGresult* raw = PQgetResult(FConnection.get())) {
            TResultHandle result(raw);
            const ExecStatusType status = PQresultStatus(raw);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.empty()) {
                error = TrimmedMessage(PQresultErrorMessage(raw));
            }
            affected += Affected(raw);
        }
        // Unless the text has its own BEGIN or COMMIT, the server runs it as one transaction, so
        // an error also undoes the statements before it.
        if (!error.empty()) throw TDbError(error);
        return affected;
    }

    std::string QuoteIdentifier(std::string_view name) const override {
        return QuoteName(name, '"', '"');
    }

    // The index counts from 0 and the server's parameters from 1, so index 0 gives $1.
    std::string Placeholder(std::size_t index) const override { return "$" + std::to_string(index + 1); }

    std::vector<std::string> PrimaryKeyColumns(const std::string& table) override {
        // to_regclass yields NULL for an unknown table, which gives an empty list instead of an
        // error. Sorting by the position in indkey keeps the key's own order: a key on (b, a)
        // returns b, then a.
        static const std::string Sql =
            "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
            "WHERE i.indrelid = to_regclass($1) AND i.indisprimary ORDER BY array_position(i.indkey::int2[], a.attnum)";
        // to_regclass parses its argument as an identifier and folds unquoted letters to lower
        // case, so the name goes in quoted.
        TResultHandle result = Run(Sql, {QuoteIdentifier(table)});
        std::vector<std::string> keys;
        for (int row = 0; row < PQntuples(result.get()); ++row) keys.emplace_back(PQgetvalue(result.get(), row, 0));
        return keys;
    }

    TDbRow InsertRow(const std::string& table, const std::vector<std::string>& columns, const TDbRow& values,
                     const std::vector<std::string>& generated) override {
        std::string sql = InsertStatement(*this, table, columns);
        if (generated.empty()) {
            Execute(sql, values);
            return {};
        }
        // RETURNING reads the values of this very insert, whatever other sessions do.
        TResultHandle result = Run(sql + " RETURNING " + QuotedList(*this, generated), values);
        TDbRow assigned;
        for (int index = 0; index < PQnfields(result.get()); ++index) {
            // An insert can succeed without returning a row, for example when a trigger suppresses
            // it; the generated values are then empty.
            assigned.push_back(PQntuples(result.get()) > 0 && !PQgetisnull(result.get(), 0, index)
                                   ? ReadValue(PQgetvalue(result.get(), 0, index), FieldTypeOf(PQftype(result.get(), index), true))
                                   : TDbValue{});
        }
        return assigned;
    }

private:
    // Reads the connection's latest message, so it must be called before another libpq call
    // replaces that message.
    [[noreturn]] void Fail() { throw TDbError(TrimmedMessage(PQerrorMessage(FConnection.get()))); }

    static std::int64_t Affected(PGresult* result) {
        // The count comes as text and is empty for statements such as CREATE TABLE; from_chars
        // then leaves the 0 untouched. For a SELECT it is the number of rows returned.
        const char* count = PQcmdTuples(result);
        std::int64_t number = 0;
        std::from_chars(count, count + std::char_traits<char>::length(count), number);
        return number;
    }

    TResultHandle Run(const std::string& sql, const TDbRow& params) {
        std::vector<TParam> forms;
        forms.reserve(params.size());
        for (const TDbValue& value : params) forms.push_back(ParamOf(value));
        // These pointers lead into the strings of forms, so forms must be complete before this
        // loop and stay unchanged until the call below returns.
        std::vector<const char*> texts;
        std::vector<int> lengths, formats;
        for (const TParam& form : forms) {
            texts.push_back(form.Null ? nullptr : form.Text.c_str());
            lengths.push_back(static_cast<int>(form.Text.size()));
            formats.push_back(form.Binary ? 1 : 0);
        }
        // The final 0 asks for results in text form, which ReadValue expects. A null result leaves
        // its reason on the connection, while a result with an error status carries its own
        // message.
        TResultHandle result(PQexecParams(FConnection.get(), sql.c_str(), static_cast<int>(forms.size()), nullptr,
                                          texts.data(), lengths.data(), formats.data(), 0));
        if (!result) Fail();
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw TDbError(TrimmedMessage(PQresultErrorMessage(result.get())));
        }
        return result;
    }

    // The reference stays valid while more tables are added, because std::map does not move its
    // elements. An entry is kept as long as the session lives.
    const TTableInfo& Table(Oid oid) {
        const auto cached = FTables.find(oid);
        if (cached != FTables.end()) return cached->second;
        // A column counts as auto-increment if it is an identity column or its default starts with
        // nextval(, as a serial's does. COALESCE turns the NULLs of the outer joins, from a
        // missing default or primary key, into false.
        static const std::string Sql =
            "SELECT c.relname, a.attnum, a.attname, "
            "  (a.attidentity <> '' OR COALESCE(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false)), "
            "  COALESCE(a.attnum = ANY(i.indkey), false) "
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary "
            "WHERE c.oid = $1 AND a.attnum > 0 AND NOT a.attisdropped";
        TResultHandle result = Run(Sql, {static_cast<std::int64_t>(oid)});
        // The entry is created after the query has succeeded, so a failure leaves no empty
        // description in the cache.
        TTableInfo& info = FTables[oid];
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            info.Name = PQgetvalue(result.get(), row, 0);
            const int number = std::atoi(PQgetvalue(result.get(), row, 1));
            info.Columns[number] = PQgetvalue(result.get(), row, 2);
            info.AutoIncrement[number] = *PQgetvalue(result.get(), row, 3) == 't';
            info.InPrimaryKey[number] = *PQgetvalue(result.get(), row, 4) == 't';
        }
        return info;
    }

    std::vector<TColumnInfo> DescribeColumns(PGresult* result) {
        std::vector<TColumnInfo> columns(static_cast<std::size_t>(PQnfields(result)));
        for (int index = 0; index < PQnfields(result); ++index) {
            TColumnInfo& column = columns[static_cast<std::size_t>(index)];
            column.Name = PQfname(result, index);
            const Oid table = PQftable(result, index);
            const int number = PQftablecol(result, index);
            // Expressions have no table oid, and system columns such as ctid have negative
            // numbers; both skip the lookup and get no base table or column.
            if (table != InvalidOid && number > 0) {
                const TTableInfo& info = Table(table);
                const auto name = info.Columns.find(number);
                if (name != info.Columns.end()) {
                    column.BaseTable = info.Name;
                    column.BaseColumn = name->second;
                    column.AutoIncrement = info.AutoIncrement.at(number);
                    column.InPrimaryKey = info.InPrimaryKey.at(number);
                }
            }
            // Depends on the lookup above: an int4 column becomes ftAutoInc if it is a serial and
            // ftInteger otherwise.
            column.FieldType = FieldTypeOf(PQftype(result, index), column.AutoIncrement);
        }
        return columns;
    }

    TConnectionHandle FConnection;
    std::map<Oid, TTableInfo> FTables;
};

bool IsYes(const std::string& value) {
    return base::SameText(value, "Yes") || base::SameText(value, "True") || value == "1";
}

}  // namespace

// The flag matters for the three integer types alone; a numeric column filled from a sequence
// stays ftFloat.
int FieldTypeOf(unsigned oid, bool autoIncrement) {
    if (autoIncrement && (oid == Int2Oid || oid == Int4Oid || oid == Int8Oid)) return ftAutoInc;
    switch (oid) {
    case BoolOid: return ftBoolean;
    case ByteaOid: return ftBlob;
    case Int2Oid: return ftSmallint;
    case Int4Oid: return ftInteger;
    case Int8Oid:
    // An oid is an unsigned 32-bit number and can exceed int4, hence the 64-bit type.
    case OidOid: return ftLargeint;
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return ftFloat;
    case DateOid: return ftDate;
    case TimeOid:
    case TimeTzOid: return ftTime;
    case TimestampOid:
    case TimestampTzOid: return ftDateTime;
    default: return ftWideString;
    }
}

std::vector<std::pair<std::string, std::string>> ConnectionOptions(const TConnectionDefinition& definition) {
    std::vector<std::pair<std::string, std::string>> options;
    std::string value;
    // An absent or empty line adds no option, which leaves the setting to libpq's own default.
    const auto map = [&](std::string_view param, const char* keyword) {
        if (FindParam(definition.Params, param, value) && !value.empty()) options.emplace_back(keyword, value);
    };
    std::string database = definition.Database;
    if (database.empty()) FindParam(definition.Params, "Database", database);
    if (database.empty()) throw TDbError("PostgreSQL needs a database name: set DataBase.");
    options.emplace_back("dbname", database);
    map("Server", "host");
    map("Port", "port");
    // Such a login sends neither user nor password, even if the definition has them, and libpq
    // chooses the user name itself.
    const bool osLogin = FindParam(definition.Params, "OSAuthent", value) && IsYes(value);
    if (!osLogin) {
        // The typed setting wins over the parameter lines, and User_Name wins over UserName.
        std::string user = definition.UserName;
        if (user.empty() && !FindParam(definition.Params, "User_Name", user)) FindParam(definition.Params, "UserName", user);
        std::string password = definition.Password;
        if (password.empty()) FindParam(definition.Params, "Password", password);
        if (!user.empty()) options.emplace_back("user", user);
        if (!password.empty()) options.emplace_back("password", password);
    }
    // Values cross as UTF-8 text; another encoding would garble them.
    if (FindParam(definition.Params, "CharacterSet", value) && !value.empty() && !base::SameText(value, "UTF8") &&
        !base::SameText(value, "UTF-8")) {
        throw TDbError("PostgreSQL parameter CharacterSet=" + value + " is not supported; this host exchanges UTF8 only.");
    }
    options.emplace_back("client_encoding", "UTF8");
    map("ApplicationName", "application_name");
    std::string timeout = std::to_string(DefaultLoginTimeoutSeconds);
    // Relies on FindParam leaving the text alone when the line is absent; that keeps the default
    // of 15.
    FindParam(definition.Params, "LoginTimeout", timeout);
    options.emplace_back("connect_timeout", timeout);
    map("SSLMode", "sslmode");
    map("SSLCert", "sslcert");
    map("SSLKey", "sslkey");
    map("SSLRootCert", "sslrootcert");
    // Times with zones come back as UTC.
    options.emplace_back("options", "-c TimeZone=UTC");
    return options;
}

std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition) {
    const auto options = ConnectionOptions(definition);
    // Both arrays borrow their characters from options, which must outlive the connect call.
    std::vector<const char*> keywords, values;
    for (const auto& [keyword, value] : options) {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    // libpq finds the end of the arrays by a null keyword.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    TConnectionHandle connection(PQconnectdbParams(keywords.data(), values.data(), 0));
    if (!connection) throw TDbError("libpq could not allocate a connection.");
    // A failed login still yields a connection object holding the reason; the handle frees it as
    // the exception leaves.
    if (PQstatus(connection.get()) != CONNECTION_OK) throw TDbError(TrimmedMessage(PQerrorMessage(connection.get())));
    // Notices ("table does not exist, skipping") are no errors and not the host's to print.
    PQsetNoticeProcessor(connection.get(), [](void*, const char*) {}, nullptr);
    return std::make_unique<TPostgresSession>(std::move(connection));
}

}  // namespace corvane::services::database::postgres
