/*
 * Runs SQL on a MySQL or MariaDB server through libmariadb's C interface and turns its columns and
 * values into the driver-neutral types of Driver.h. Connect reads the options, opens the
 * connection and hands its handle to a session, which owns it from then on. Queries and statements
 * with parameters go through Run, which prepares, binds, executes and, for queries, stores the
 * rows on the client; a cursor then takes over the statement and converts row by row.
 * FieldTypeOf's code decides both the buffer a column is fetched into and the kind of value it
 * becomes. Failures surface as TDbError.
 */
#include "services/database/drivers/mariadb/MariaDbDriver.h"

#include "base/AsciiCase.h"
#include "services/database/drivers/StoredDateTime.h"

#include <mysql.h>

#include <charconv>
#include <cstring>

namespace corvane::services::database::mariadb {

namespace {

// Deleters that tie the C handles to unique_ptr, so a throw halfway through a call still releases
// them. unique_ptr skips the deleter for null, which lets callers wrap a result first and test it
// for failure afterwards.
struct TClose {
    void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};
struct TStatementClose {
    void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
struct TFreeResult {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using TMysqlHandle = std::unique_ptr<MYSQL, TClose>;
using TStatementHandle = std::unique_ptr<MYSQL_STMT, TStatementClose>;
using TResultHandle = std::unique_ptr<MYSQL_RES, TFreeResult>;

// The server sends BLOB and TEXT, or BINARY and CHAR, under the same type code; this character set
// number is what tells bytes from text.
constexpr unsigned BinaryCharset = 63;

// Storage of bound parameter values while the statement runs.
class TParams {
public:
    // The vectors get their full size before the first Bind, because each bind holds the address
    // of an element in FNumbers or of a string in FTexts. Growing either vector later would leave
    // those addresses dangling.
    explicit TParams(const TDbRow& values) : FBinds(values.size()), FNumbers(values.size()), FTexts(values.size()) {
        for (std::size_t index = 0; index < values.size(); ++index) Bind(index, values[index]);
    }
    MYSQL_BIND* Binds() { return FBinds.data(); }

private:
    // Fills the bind at `index` and copies the value into the slot of the same index, so the
    // caller's row is not referenced during execution.
    void Bind(std::size_t index, const TDbValue& value) {
        MYSQL_BIND& bind = FBinds[index];
        // Cleared first: MYSQL_BIND is a C struct and the client library reads members that are
        // not set below, such as the length and null pointers.
        std::memset(&bind, 0, sizeof bind);
        if (IsNull(value)) {
            bind.buffer_type = MYSQL_TYPE_NULL;
        } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
            FNumbers[index].Integer = *number;
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &FNumbers[index].Integer;
        } else if (const auto* real = std::get_if<double>(&value)) {
            FNumbers[index].Real = *real;
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &FNumbers[index].Real;
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            // There is no boolean bind type here, so true travels as the integer 1 and false as 0.
            FNumbers[index].Integer = *flag ? 1 : 0;
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &FNumbers[index].Integer;
        } else {
            // The remaining kinds share one path: text is the starting assumption, bytes switch
            // the type to BLOB so that no character set applies, and dates go as the text
            // StoredDateTimeText makes, for the server to convert.
            bind.buffer_type = MYSQL_TYPE_STRING;
            if (const auto* text = std::get_if<std::string>(&value)) {
                FTexts[index] = *text;
            } else if (const auto* bytes = std::get_if<TDbBytes>(&value)) {
                FTexts[index] = bytes->Bytes;
                bind.buffer_type = MYSQL_TYPE_BLOB;
            } else {
                const auto& date = std::get<TDbDateTime>(value);
                FTexts[index] = StoredDateTimeText(date.Value, date.Kind);
            }
            // Taken after the string has its final content, since assigning to it can move its
            // storage. The length is explicit, so text with embedded zero bytes is sent whole.
            bind.buffer = FTexts[index].data();
            bind.buffer_length = FTexts[index].size();
        }
    }

    // A parameter is an integer or a double, never both; the bind's buffer_type records which
    // member was written.
    union TNumber {
        std::int64_t Integer;
        double Real;
    };
    std::vector<MYSQL_BIND> FBinds;
    std::vector<TNumber> FNumbers;
    std::vector<std::string> FTexts;
};

// Tells which field types are fetched as a 64-bit integer. ftBoolean belongs here because the
// server sends TINYINT(1) as a number; ValueOf makes it a bool.
bool IsIntegerCode(int fieldType) {
    return fieldType == ftShortint || fieldType == ftByte || fieldType == ftSmallint || fieldType == ftWord ||
           fieldType == ftInteger || fieldType == ftLargeint || fieldType == ftAutoInc || fieldType == ftBoolean;
}

// One result column's buffer, in the C type its field type reads best as.
struct TColumnBuffer {
    std::int64_t Integer = 0;
    double Real = 0;
    std::string Text;
    // The value's byte count, written by the fetch. Text is larger than most values and keeps the
    // bytes of earlier rows, so its own size says nothing about the current value.
    unsigned long Length = 0;
    my_bool Null = 0;
    my_bool Error = 0;
};

// The value in `buffer` as `bind` received it, as a value of `fieldType`.
TDbValue ValueOf(const TColumnBuffer& buffer, const MYSQL_BIND& bind, int fieldType) {
    // Tested before anything else: for a NULL the data buffers may still hold the previous row's
    // value.
    if (buffer.Null) return {};
    // The choice follows the type that was bound, because that tells which member of the buffer
    // the library filled. The field type then refines it.
    if (bind.buffer_type == MYSQL_TYPE_LONGLONG) {
        if (fieldType == ftBoolean) return buffer.Integer != 0;
        return buffer.Integer;
    }
    if (bind.buffer_type == MYSQL_TYPE_DOUBLE) return buffer.Real;
    const std::string_view text(buffer.Text.data(), buffer.Length);
    if (fieldType == ftBlob) return TDbBytes{std::string(text)};
    // "12.50" becomes the double 12.5. Text that does not parse to its last character falls
    // through and is returned as a string.
    if (fieldType == ftFloat) {
        // Decimals come as their exact text.
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size()) return number;
    }
    // A date the parser cannot read is not an error; it falls through to the plain text below.
    if (fieldType == ftDate || fieldType == ftTime || fieldType == ftDateTime) {
        if (auto value = ParseStoredDateTime(text)) return TDbDateTime{*value, fieldType};
    }
    return std::string(text);
}

class TMariaDbCursor final : public IDbCursor {
public:
    // Binds a buffer to every column of an executed and stored statement. `fields` belongs to the
    // caller's metadata, which is freed soon after construction, so it is read here and not kept.
    TMariaDbCursor(TStatementHandle statement, std::vector<TColumnInfo> columns, MYSQL_FIELD* fields)
        : FStatement(std::move(statement)), FColumns(std::move(columns)), FBuffers(FColumns.size()),
          FBinds(FColumns.size()) {
        for (std::size_t index = 0; index < FColumns.size(); ++index) {
            MYSQL_BIND& bind = FBinds[index];
            TColumnBuffer& buffer = FBuffers[index];
            std::memset(&bind, 0, sizeof bind);
            bind.is_null = &buffer.Null;
            bind.length = &buffer.Length;
            bind.error = &buffer.Error;
            const int type = FColumns[index].FieldType;
            if (IsIntegerCode(type)) {
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &buffer.Integer;
                bind.is_unsigned = (fields[index].flags & UNSIGNED_FLAG) != 0;
            } else if (type == ftFloat && fields[index].type != MYSQL_TYPE_NEWDECIMAL &&
                       fields[index].type != MYSQL_TYPE_DECIMAL) {
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &buffer.Real;
            } else {
                // Decimals, dates and text come as text; max_length is the longest value.
                buffer.Text.resize(fields[index].max_length + 1);
                // Sizing by max_length works because Run asked for STMT_ATTR_UPDATE_MAX_LENGTH
                // before storing the result. The extra byte keeps the buffer non-empty when every
                // value is empty or NULL.
                bind.buffer_type = type == ftBlob ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                bind.buffer = buffer.Text.data();
                bind.buffer_length = buffer.Text.size();
            }
        }
        // From here the library writes to these addresses at every fetch, so FBuffers must not be
        // resized while the cursor lives.
        if (mysql_stmt_bind_result(FStatement.get(), FBinds.data())) throw TDbError(mysql_stmt_error(FStatement.get()));
    }

    const std::vector<TColumnInfo>& Columns() const override { return FColumns; }

    // Advances one row and overwrites `row`, which callers may reuse between calls. Returns false
    // at the end of the rows, leaving `row` as it was.
    bool Fetch(TDbRow& row) override {
        const int code = mysql_stmt_fetch(FStatement.get());
        if (code == MYSQL_NO_DATA) return false;
        if (code == 1) throw TDbError(mysql_stmt_error(FStatement.get()));
        row.resize(FColumns.size());
        for (std::size_t index = 0; index < FColumns.size(); ++index) {
            row[index] = ValueOf(FBuffers[index], FBinds[index], FColumns[index].FieldType);
        }
        return true;
    }

private:
    TStatementHandle FStatement;
    // Must stay declared before FBuffers and FBinds: the constructor sizes both from FColumns, and
    // members are initialised in declaration order.
    std::vector<TColumnInfo> FColumns;
    std::vector<TColumnBuffer> FBuffers;
    std::vector<MYSQL_BIND> FBinds;
};

class TMariaDbSession final : public IDbSession {
public:
    explicit TMariaDbSession(TMysqlHandle mysql) : FMysql(std::move(mysql)) {}

    // Runs the query, describes its columns from the result metadata and passes the statement on
    // to the cursor.
    std::unique_ptr<IDbCursor> OpenCursor(const std::string& sql, const TDbRow& params) override {
        TStatementHandle statement = Run(sql, params, true);
        TResultHandle metadata(mysql_stmt_result_metadata(statement.get()));
        // Metadata is null for a statement without a result set. Run has executed the statement by
        // then, so this is no dry test of the text.
        if (!metadata) throw TDbError("The statement returns no rows.");
        MYSQL_FIELD* fields = mysql_fetch_fields(metadata.get());
        std::vector<TColumnInfo> columns(mysql_num_fields(metadata.get()));
        for (std::size_t index = 0; index < columns.size(); ++index) {
            const MYSQL_FIELD& field = fields[index];
            TColumnInfo& column = columns[index];
            column.Name = field.name;
            // org_table and org_name are the names behind aliases: `SELECT c.id AS n FROM
            // customers c` gives Name "n", BaseTable "customers" and BaseColumn "id". An
            // expression has neither and gets no base or key details.
            if (field.org_table && *field.org_table && field.org_name && *field.org_name) {
                column.BaseTable = field.org_table;
                column.BaseColumn = field.org_name;
                column.InPrimaryKey = (field.flags & PRI_KEY_FLAG) != 0;
                column.AutoIncrement = (field.flags & AUTO_INCREMENT_FLAG) != 0;
            }
            // For a column without a base the auto-increment flag is masked out, so an INT is
            // reported as ftInteger and not as ftAutoInc.
            column.FieldType = FieldTypeOf(field.type, column.AutoIncrement ? field.flags : field.flags & ~AUTO_INCREMENT_FLAG,
                                           field.length, field.charsetnr);
        }
        return std::make_unique<TMariaDbCursor>(std::move(statement), std::move(columns), fields);
    }

    std::int64_t Execute(const std::string& sql, const TDbRow& params) override {
        // The temporary statement handle lives until the end of this full expression, so the count
        // is read before the statement closes.
        if (!params.empty()) return static_cast<std::int64_t>(mysql_stmt_affected_rows(Run(sql, params, false).get()));
        // Without parameters the text may hold several statements; count them all.
        if (mysql_real_query(FMysql.get(), sql.data(), sql.size())) Fail();
        std::int64_t affected = 0;
        // One turn per statement. An UPDATE of 3 rows, a SELECT and a DELETE of 2 rows give 3 + 0
        // + 2 = 5. Results with rows are fetched and dropped, because the connection accepts no
        // new command while one is pending.
        for (;;) {
            TResultHandle rows(mysql_store_result(FMysql.get()));
            // A null result has two meanings: with a field count of 0 the statement returns no
            // rows by nature, otherwise storing its rows failed.
            if (!rows && mysql_field_count(FMysql.get()) == 0) {
                affected += static_cast<std::int64_t>(mysql_affected_rows(FMysql.get()));
            } else if (!rows) {
                Fail();
            }
            // 0 means another result follows, -1 that there are none left, and a positive code
            // that a later statement failed; the statements before it have already run.
            const int more = mysql_next_result(FMysql.get());
            if (more > 0) Fail();
            if (more < 0) return affected;
        }
    }

    std::string QuoteIdentifier(std::string_view name) const override {
        return QuoteName(name, '`', '`');
    }

    std::string Placeholder(std::size_t) const override { return "?"; }

    // Looks in the connection's current database and returns the columns in key order, which
    // matters for composite keys. A table without a primary key gives an empty list.
    std::vector<std::string> PrimaryKeyColumns(const std::string& table) override {
        auto cursor = OpenCursor("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY' ORDER BY ORDINAL_POSITION",
                                 {table});
        std::vector<std::string> keys;
        for (TDbRow row; cursor->Fetch(row);) keys.push_back(std::get<std::string>(row[0]));
        return keys;
    }

    TDbRow InsertRow(const std::string& table, const std::vector<std::string>& columns, const TDbRow& values,
                     const std::vector<std::string>& generated) override {
        // MySQL knows no DEFAULT VALUES; an empty list means the same.
        const std::string sql =
            columns.empty() ? "INSERT INTO " + QuoteIdentifier(table) + " () VALUES ()" : InsertStatement(*this, table, columns);
        TStatementHandle statement = Run(sql, values, false);
        // A table has one auto-increment column; its value is this session's own.
        return TDbRow(generated.size(), static_cast<std::int64_t>(mysql_stmt_insert_id(statement.get())));
    }

private:
    // For errors recorded on the connection. Errors of a prepared statement are kept on the
    // statement, which is why Run has its own `failed`.
    [[noreturn]] void Fail() { throw TDbError(mysql_error(FMysql.get())); }

    // Prepares, binds and executes `sql`. With `keepRows` the whole result is copied to the
    // client, so the connection can serve other statements while a cursor is still being read.
    TStatementHandle Run(const std::string& sql, const TDbRow& params, bool keepRows) {
        TStatementHandle statement(mysql_stmt_init(FMysql.get()));
        if (!statement) Fail();
        const auto failed = [&] { throw TDbError(mysql_stmt_error(statement.get())); };
        if (mysql_stmt_prepare(statement.get(), sql.data(), sql.size())) failed();
        // Checked before binding, because mysql_stmt_bind_param reads as many binds as the
        // statement has markers and would run past a shorter array.
        if (mysql_stmt_param_count(statement.get()) != params.size()) {
            throw TDbError("The statement takes " + std::to_string(mysql_stmt_param_count(statement.get())) +
                           " parameters, not " + std::to_string(params.size()) + ".");
        }
        // Must outlive mysql_stmt_execute, which reads the values through the bound addresses.
        TParams bound(params);
        if (!params.empty() && mysql_stmt_bind_param(statement.get(), bound.Binds())) failed();
        const my_bool on = 1;
        // Has to precede mysql_stmt_store_result, which measures the longest value of each column
        // while it copies the rows.
        if (keepRows) mysql_stmt_attr_set(statement.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &on);
        if (mysql_stmt_execute(statement.get())) failed();
        if (keepRows && mysql_stmt_store_result(statement.get())) failed();
        return statement;
    }

    TMysqlHandle FMysql;
};

}  // namespace

int FieldTypeOf(int type, unsigned flags, unsigned long length, unsigned charset) {
    const bool isUnsigned = (flags & UNSIGNED_FLAG) != 0;
    const bool integer = type == MYSQL_TYPE_TINY || type == MYSQL_TYPE_SHORT || type == MYSQL_TYPE_INT24 ||
                         type == MYSQL_TYPE_LONG || type == MYSQL_TYPE_LONGLONG;
    // Comes before the switch, so an auto-increment column is ftAutoInc whatever its width or
    // sign.
    if (integer && (flags & AUTO_INCREMENT_FLAG)) return ftAutoInc;
    switch (type) {
    case MYSQL_TYPE_TINY:
        // The display length decides before the sign does, so TINYINT(1) is a boolean even when
        // unsigned.
        if (length == 1) return ftBoolean;
        return isUnsigned ? ftByte : ftShortint;
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? ftWord : ftSmallint;
    // No sign test is needed: MEDIUMINT UNSIGNED ends at 16777215, well inside a 32-bit integer.
    case MYSQL_TYPE_INT24:
        return ftInteger;
    case MYSQL_TYPE_LONG:
        // INT UNSIGNED reaches 4294967295, beyond a signed 32-bit integer, so it moves up to the
        // 64-bit type.
        return isUnsigned ? ftLargeint : ftInteger;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_BIT:
        return ftLargeint;
    case MYSQL_TYPE_YEAR:
        return ftSmallint;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return ftFloat;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return ftDate;
    case MYSQL_TYPE_TIME:
        return ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return ftDateTime;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_STRING:
        return charset == BinaryCharset ? ftBlob : ftWideString;
    default:
        return ftWideString;
    }
}

TMariaDbOptions ConnectionOptions(const TConnectionDefinition& definition) {
    TMariaDbOptions options;
    std::string value;
    const auto read = [&](std::string_view param, std::string& target) { FindParam(definition.Params, param, target); };
    // Accepts nothing but a complete unsigned number: "3306" passes, while "3306x", "-1" and an
    // empty value throw.
    const auto number = [&](std::string_view param, unsigned& target) {
        if (!FindParam(definition.Params, param, value)) return;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), target);
        if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
            throw TDbError("MySQL parameter " + std::string(param) + "=" + value + " is not a number.");
        }
    };
    // Typed settings win over parameter lines, here as for the login below.
    options.Database = definition.Database;
    if (options.Database.empty()) read("Database", options.Database);
    if (options.Database.empty()) throw TDbError("MySQL needs a database name: set DataBase.");
    read("Server", options.Host);
    number("Port", options.Port);
    options.User = definition.UserName;
    // UserName is consulted when there is no User_Name line at all; a User_Name line that is
    // present but empty still ends the search.
    if (options.User.empty() && !FindParam(definition.Params, "User_Name", options.User)) read("UserName", options.User);
    options.Password = definition.Password;
    if (options.Password.empty()) read("Password", options.Password);
    if (FindParam(definition.Params, "CharacterSet", value) && !value.empty()) {
        // Values cross as UTF-8 text; another character set would garble them.
        if (!base::SameText(value, "utf8mb4") && !base::SameText(value, "utf8")) {
            throw TDbError("MySQL parameter CharacterSet=" + value + " is not supported; this host exchanges utf8mb4 or utf8.");
        }
        options.CharacterSet = value;
    }
    read("ApplicationName", options.ApplicationName);
    number("LoginTimeout", options.LoginTimeout);
    options.RequireTls = FindParam(definition.Params, "UseSSL", value) &&
                         (base::SameText(value, "True") || base::SameText(value, "Yes") || value == "1");
    read("SSL_key", options.SslKey);
    read("SSL_cert", options.SslCert);
    read("SSL_ca", options.SslCa);
    read("SSL_capath", options.SslCaPath);
    read("SSL_cipher", options.SslCipher);
    return options;
}

// Options are set between mysql_init and mysql_real_connect, since the handshake uses them. The
// handle is owned throughout, so a failed connection is released by the throw.
std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition) {
    const TMariaDbOptions options = ConnectionOptions(definition);
    TMysqlHandle mysql(mysql_init(nullptr));
    if (!mysql) throw TDbError("libmariadb could not allocate a connection.");
    MYSQL* const m = mysql.get();
    // The time-out covers the greeting too, so a port that never answers gives up.
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &options.LoginTimeout);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, options.CharacterSet.c_str());
    if (!options.ApplicationName.empty()) mysql_optionsv(m, MYSQL_OPT_CONNECT_ATTR_ADD, "program_name", options.ApplicationName.c_str());
    // mysql_ssl_set takes null for a setting that is not given, whereas an empty string would
    // count as a file name or cipher list.
    const auto optional = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
    if (options.RequireTls || !options.SslKey.empty() || !options.SslCert.empty() || !options.SslCa.empty() ||
        !options.SslCaPath.empty() || !options.SslCipher.empty()) {
        mysql_ssl_set(m, optional(options.SslKey), optional(options.SslCert), optional(options.SslCa),
                      optional(options.SslCaPath), optional(options.SslCipher));
    }
    // Certificate settings alone configure TLS; UseSSL is what turns its absence into a connection
    // error.
    if (options.RequireTls) {
        const my_bool on = 1;
        mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &on);
    }
    // CLIENT_MULTI_STATEMENTS is what lets Execute send several statements in one text.
    // CLIENT_FOUND_ROWS counts matched rows, so an UPDATE that writes the values a row already has
    // reports 1 and not 0.
    if (!mysql_real_connect(m, options.Host.c_str(), options.User.c_str(), options.Password.c_str(), options.Database.c_str(),
                            options.Port, nullptr, CLIENT_MULTI_STATEMENTS | CLIENT_FOUND_ROWS)) {
        throw TDbError(mysql_error(m));
    }
    return std::make_unique<TMariaDbSession>(std::move(mysql));
}

}  // namespace corvane::services::database::mariadb
