/*
 * Runs SQL against Firebird through its C API and turns the results into the host's rows. Connect
 * builds the attach settings from ConnectionOptions and gives the database handle to a
 * TFirebirdSession, which detaches it when destroyed. OpenCursor, Execute and InsertRow all go
 * through Run, which prepares, binds, executes, reads and commits within one transaction.
 * Parameters travel as text or blobs, while results are read in each column's own type. Describing
 * a result may call Run again for catalog facts, which the session caches per table.
 */
#include "services/database/drivers/firebird/FirebirdDriver.h"

#include "base/AsciiCase.h"
#include "services/database/drivers/StoredDateTime.h"

#include <ibase.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

namespace corvane::services::database::firebird {

namespace {

// Character set id that marks text as raw bytes. Bind sends it with byte values, and ReadRow and
// FieldTypeOf look for it in the low byte of a text column's subtype, so written bytes and read
// bytes follow the same rule.
constexpr int CharsetOctets = 1;

using TStatus = ISC_STATUS[ISC_STATUS_LENGTH];

// The engine's own text of a failed call, every line of it.
[[noreturn]] void Fail(const ISC_STATUS* status) {
    // fb_interpret moves this pointer on by one message per call, so the loop needs a copy it may
    // change.
    const ISC_STATUS* vector = status;
    std::string text;
    char line[1024];
    while (fb_interpret(line, sizeof line, &vector)) text += (text.empty() ? "" : "\n") + std::string(line);
    throw TDbError(text.empty() ? "Firebird gave no reason." : text);
}

// A failure has 1 in the first slot and a non-zero code in the second. A vector that carries only
// warnings has a zero code and passes. Call this before the same vector is used for another call,
// which would overwrite it.
void Check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1]) Fail(status);
}

// An XSQLDA with room for `count` columns and a buffer for each.
class TSqlda {
public:
    explicit TSqlda(short count = 1) { Resize(count); }

    // XSQLDA has a variable length, so it lives in a byte vector sized by XSQLDA_LENGTH. Resize
    // may move that memory, which makes earlier pointers and references from Get and Var invalid.
    XSQLDA* Get() { return reinterpret_cast<XSQLDA*>(FMemory.data()); }
    XSQLVAR& Var(std::size_t index) { return Get()->sqlvar[index]; }
    short Count() { return Get()->sqld; }

    // Clears the whole descriptor, so the statement must be described again afterwards. `sqln` is
    // the room offered to the library, while `sqld`, read by Count, is the number of columns it
    // found, which can be larger.
    void Resize(short count) {
        FMemory.assign(XSQLDA_LENGTH(std::max<short>(count, 1)), 0);
        Get()->version = SQLDA_VERSION1;
        Get()->sqln = std::max<short>(count, 1);
    }

    // Gives every described column a buffer of its own type and a null flag.
    void AllocateBuffers() {
        FBuffers.assign(static_cast<std::size_t>(Count()), {});
        FNulls.assign(static_cast<std::size_t>(Count()), 0);
        for (std::size_t index = 0; index < FBuffers.size(); ++index) {
            XSQLVAR& var = Var(index);
            // The lowest bit of `sqltype` says whether the column may be null; the rest is the
            // type.
            const int type = var.sqltype & ~1;
            // VARYING data starts with a two-byte length that `sqllen` leaves out: a VARCHAR of 20
            // bytes needs 22.
            std::size_t size = static_cast<std::size_t>(var.sqllen) + (type == SQL_VARYING ? sizeof(short) : 0);
            // Eight bytes at the least leave room for the blob id that SetBlob copies in, whatever
            // size the parameter was described with.
            FBuffers[index].assign(std::max<std::size_t>(size, 8), 0);
            var.sqldata = FBuffers[index].data();
            var.sqlind = &FNulls[index];
        }
    }

    // Sets input `index` to `bytes` as text of `charset`.
    void SetText(std::size_t index, const std::string& bytes, int charset) {
        XSQLVAR& var = Var(index);
        FBuffers[index].assign(sizeof(short) + bytes.size(), 0);
        const auto length = static_cast<short>(bytes.size());
        std::memcpy(FBuffers[index].data(), &length, sizeof length);
        std::memcpy(FBuffers[index].data() + sizeof length, bytes.data(), bytes.size());
        var.sqltype = SQL_VARYING | 1;
        var.sqlsubtype = static_cast<short>(charset);
        var.sqlscale = 0;
        var.sqllen = length;
        var.sqldata = FBuffers[index].data();
        FNulls[index] = 0;
    }

    // Only the id is bound; the content must already have been written in the same transaction, as
    // WriteBlob does.
    void SetBlob(std::size_t index, ISC_QUAD id) {
        std::memcpy(FBuffers[index].data(), &id, sizeof id);
        Var(index).sqltype = SQL_BLOB | 1;
        FNulls[index] = 0;
    }

    // The engine looks at the null flag only when the type has its nullable bit, so both are set.
    void SetNull(std::size_t index) {
        Var(index).sqltype |= 1;
        FNulls[index] = -1;
    }

private:
    std::vector<char> FMemory;
    std::vector<std::vector<char>> FBuffers;
    std::vector<short> FNulls;
};

// VARYING carries its real length in the first two bytes. The other text type is fixed in size, so
// all `sqllen` bytes are returned, padding included.
std::string TextOf(const XSQLVAR& var) {
    if ((var.sqltype & ~1) == SQL_VARYING) {
        short length = 0;
        std::memcpy(&length, var.sqldata, sizeof length);
        return std::string(var.sqldata + sizeof length, static_cast<std::size_t>(length));
    }
    return std::string(var.sqldata, static_cast<std::size_t>(var.sqllen));
}

json::TDateTime DateOf(ISC_DATE date) {
    tm parts{};
    isc_decode_sql_date(&date, &parts);
    // `tm` counts years from 1900 and months from 0, whereas DateTimeParts takes them as written:
    // 124 and 4 become 2024 and 5.
    return json::EncodeDateTime({parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, 0, 0, 0, 0});
}

// Ticks of 1/10000 second since midnight.
json::TDateTime TimeOf(ISC_TIME ticks) {
    // For 451234567 ticks this gives 45123 seconds and 456 ms, that is 12:32:03.456. The last tick
    // digit is below a millisecond and is dropped. The date 1899-12-30 is day zero of TDateTime,
    // which lets ReadRow add this result to a date.
    const unsigned ms = ticks / 10 % 1000, seconds = ticks / 10000;
    return json::EncodeDateTime({1899, 12, 30, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                                 static_cast<int>(seconds % 60), static_cast<int>(ms)});
}

// Copies the bytes instead of casting the pointer, since a char buffer is not an object of type T.
// T must match the column's type in size.
template <typename T>
T Read(const XSQLVAR& var) {
    T value;
    std::memcpy(&value, var.sqldata, sizeof value);
    return value;
}

// Catalog facts about one table: its key columns in index order, and the columns whose values the
// engine generates as identities.
struct TTableInfo {
    std::vector<std::string> Key;
    std::set<std::string> Identity;
};

// Removes blanks at the end only. CHAR values are padded to their declared length, so "ID   " has
// to become "ID" before names can be compared.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Serves rows that were all read before it was made. It holds no statement or transaction, so it
// stays usable after Run has committed, at the cost of keeping the whole result in memory.
class TFirebirdCursor final : public IDbCursor {
public:
    TFirebirdCursor(std::vector<TColumnInfo> columns, std::vector<TDbRow> rows)
        : FColumns(std::move(columns)), FRows(std::move(rows)) {}
    const std::vector<TColumnInfo>& Columns() const override { return FColumns; }
    bool Fetch(TDbRow& row) override {
        if (FNext >= FRows.size()) return false;
        // The row is moved out, so each one can be fetched once and there is no way back.
        row = std::move(FRows[FNext++]);
        return true;
    }

private:
    std::vector<TColumnInfo> FColumns;
    std::vector<TDbRow> FRows;
    std::size_t FNext = 0;
};

class TFirebirdSession final : public IDbSession {
public:
    explicit TFirebirdSession(isc_db_handle db) : FDb(db) {}
    ~TFirebirdSession() override {
        TStatus status;
        // The status is not checked, because an exception leaving a destructor would end the
        // program.
        isc_detach_database(status, &FDb);
    }

    std::unique_ptr<IDbCursor> OpenCursor(const std::string& sql, const TDbRow& params) override {
        std::vector<TColumnInfo> columns;
        std::vector<TDbRow> rows;
        Run(sql, params, &columns, &rows);
        return std::make_unique<TFirebirdCursor>(std::move(columns), std::move(rows));
    }

    std::int64_t Execute(const std::string& sql, const TDbRow& params) override { return Run(sql, params, nullptr, nullptr); }

    std::string QuoteIdentifier(std::string_view name) const override {
        return QuoteName(name, '"', '"');
    }

    std::string Placeholder(std::size_t) const override { return "?"; }

    // The names come in key order. A table without a primary key, or one the catalog does not
    // know, gives an empty list.
    std::vector<std::string> PrimaryKeyColumns(const std::string& table) override { return Table(table).Key; }

    // `values` must match `columns` in number and order. For column A and generated column ID in
    // table T the statement reads INSERT INTO "T" ("A") VALUES (?) RETURNING "ID".
    TDbRow InsertRow(const std::string& table, const std::vector<std::string>& columns, const TDbRow& values,
                     const std::vector<std::string>& generated) override {
        std::string sql = InsertStatement(*this, table, columns);
        if (generated.empty()) {
            Execute(sql, values);
            return {};
        }
        // RETURNING reads the values of this very insert, whatever other sessions do.
        std::vector<TColumnInfo> described;
        std::vector<TDbRow> rows;
        Run(sql + " RETURNING " + QuotedList(*this, generated), values, &described, &rows);
        // The result keeps the order of `generated`. If no row came back, it still has one default
        // value per requested column, so callers can index it.
        return rows.empty() ? TDbRow(generated.size()) : rows.front();
    }

private:
    // Every statement runs in a transaction of its own, committed at once.
    class TTransaction {
    public:
        explicit TTransaction(isc_db_handle* db) {
            // Read committed with record versions reads the last committed version of a row that
            // another transaction is changing. With wait, a conflicting write waits for the other
            // transaction to finish instead of failing at once.
            static const char Tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                       isc_tpb_wait};
            TStatus status;
            isc_start_transaction(status, &FHandle, 1, db, static_cast<unsigned short>(sizeof Tpb), Tpb);
            Check(status);
        }
        ~TTransaction() {
            // A successful commit sets the handle to 0, so only a transaction left by an exception
            // is rolled back here.
            if (FHandle) {
                TStatus status;
                isc_rollback_transaction(status, &FHandle);
            }
        }
        isc_tr_handle* Handle() { return &FHandle; }
        void Commit() {
            TStatus status;
            isc_commit_transaction(status, &FHandle);
            Check(status);
        }

    private:
        isc_tr_handle FHandle = 0;
    };

    class TStatement {
    public:
        explicit TStatement(isc_db_handle* db) {
            TStatus status;
            isc_dsql_allocate_statement(status, db, &FHandle);
            Check(status);
        }
        ~TStatement() {
            TStatus status;
            // DSQL_drop releases the statement itself; it also ends a cursor that a failed fetch
            // left open.
            isc_dsql_free_statement(status, &FHandle, DSQL_drop);
        }
        isc_stmt_handle* Handle() { return &FHandle; }

    private:
        isc_stmt_handle FHandle = 0;
    };

    // Runs one statement; the rows it returns go to `rows` (with their
    // `columns`), and the rows it changed are counted.
    // `columns` name their base tables unless the statement reads the catalog for that.
    std::int64_t Run(const std::string& sql, const TDbRow& params, std::vector<TColumnInfo>* columns,
                     std::vector<TDbRow>* rows, bool describeTables = true) {
        // The library takes the length as an unsigned short, and a longer text would be cut by the
        // cast below.
        if (sql.size() > 65535) throw TDbError("The statement is longer than Firebird takes (64 KiB).");
        // The order of these two matters: the statement is destroyed first, so after an exception
        // it is gone before the transaction rolls back.
        TTransaction transaction(&FDb);
        TStatement statement(&FDb);
        TStatus status;
        TSqlda out;
        isc_dsql_prepare(status, transaction.Handle(), statement.Handle(), static_cast<unsigned short>(sql.size()),
                         sql.c_str(), SQL_DIALECT_V6, out.Get());
        Check(status);
        // `out` starts with room for one column. A statement with five columns reports 5 here but
        // describes only what fitted, so the descriptor grows and is filled by a second describe.
        if (out.Count() > out.Get()->sqln) {
            out.Resize(out.Count());
            isc_dsql_describe(status, statement.Handle(), SQL_DIALECT_V6, out.Get());
            Check(status);
        }
        TSqlda in(static_cast<short>(std::max<std::size_t>(params.size(), 1)));
        isc_dsql_describe_bind(status, statement.Handle(), SQL_DIALECT_V6, in.Get());
        Check(status);
        // Must come before binding, which indexes the described variables by parameter. It also
        // catches a statement with more parameters than `in` has room for, since Count reports the
        // true number.
        if (static_cast<std::size_t>(in.Count()) != params.size()) {
            throw TDbError("The statement takes " + std::to_string(in.Count()) + " parameters, not " +
                           std::to_string(params.size()) + ".");
        }
        in.AllocateBuffers();
        // Blob parameters are written during this step, so it needs the transaction that later
        // executes the statement.
        for (std::size_t index = 0; index < params.size(); ++index) Bind(in, index, params[index], transaction);
        out.AllocateBuffers();

        // The type decides how rows arrive: a select opens a cursor to fetch from, while other
        // statements deliver at most one row with the execution itself.
        const int type = StatementType(statement);
        const bool select = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
        XSQLDA* const input = params.empty() ? nullptr : in.Get();
        if (select) {
            isc_dsql_execute(status, transaction.Handle(), statement.Handle(), SQL_DIALECT_V6, input);
        } else {
            // A singleton result (RETURNING) arrives with the execution.
            isc_dsql_execute2(status, transaction.Handle(), statement.Handle(), SQL_DIALECT_V6, input,
                              out.Count() > 0 ? out.Get() : nullptr);
        }
        Check(status);
        // ReadRow takes its row size from these columns, so callers that pass `rows` must pass
        // `columns` too.
        if (columns) *columns = Describe(out, describeTables);
        if (rows && select) {
            for (;;) {
                const ISC_STATUS code = isc_dsql_fetch(status, statement.Handle(), SQL_DIALECT_V6, out.Get());
                // 100 means there are no more rows. It is not an error and is tested before the
                // status.
                if (code == 100) break;
                Check(status);
                // The next fetch overwrites the buffers, so the values are copied out now. Blobs
                // are also read here, while their transaction is still open.
                rows->push_back(ReadRow(out, *columns, transaction));
            }
        } else if (rows && out.Count() > 0) {
            rows->push_back(ReadRow(out, *columns, transaction));
        }
        const std::int64_t affected = select ? 0 : Affected(statement);
        // Comes last, once all data and counts have been read. An exception before this point
        // undoes the statement's changes.
        transaction.Commit();
        return affected;
    }

    int StatementType(TStatement& statement) {
        static const char Items[] = {isc_info_sql_stmt_type};
        char buffer[16];
        TStatus status;
        isc_dsql_sql_info(status, statement.Handle(), sizeof Items, Items, sizeof buffer, buffer);
        Check(status);
        // The answer is one item byte, a two-byte length and then the number, so the length is at
        // offset 1 and the number at offset 3. isc_vax_integer reads the fixed little-endian form
        // on any machine.
        const short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
        return static_cast<int>(isc_vax_integer(buffer + 3, length));
    }

    std::int64_t Affected(TStatement& statement) {
        static const char Items[] = {isc_info_sql_records};
        char buffer[64];
        TStatus status;
        isc_dsql_sql_info(status, statement.Handle(), sizeof Items, Items, sizeof buffer, buffer);
        Check(status);
        std::int64_t affected = 0;
        // isc_info_sql_records, length, then (item, length, count) up to isc_info_end.
        for (const char* at = buffer + 3; at < buffer + sizeof buffer && *at != isc_info_end;) {
            const char item = *at;
            const short length = static_cast<short>(isc_vax_integer(at + 1, 2));
            const ISC_LONG count = isc_vax_integer(at + 3, length);
            // The answer also counts selected rows, which are no changes. An update that reads 3
            // rows and changes 3 gives 3, not 6.
            if (item == isc_info_req_insert_count || item == isc_info_req_update_count || item == isc_info_req_delete_count) {
                affected += count;
            }
            // A counter with a four-byte number takes 7 bytes: 1 for the item, 2 for the length
            // and 4 for the number.
            at += 3 + length;
        }
        return affected;
    }

    // Turns every value that is not null into text and leaves the conversion to the engine. The
    // target decides the route: for a blob parameter the text is stored first and only its id is
    // bound.
    void Bind(TSqlda& in, std::size_t index, const TDbValue& value, TTransaction& transaction) {
        if (IsNull(value)) {
            in.SetNull(index);
            return;
        }
        const bool blob = (in.Var(index).sqltype & ~1) == SQL_BLOB;
        const auto* bytes = std::get_if<TDbBytes>(&value);
        std::string text;
        if (bytes) {
            text = bytes->Bytes;
        } else if (const auto* string = std::get_if<std::string>(&value)) {
            text = *string;
        } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
            text = std::to_string(*number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            char digits[32];
            // to_chars writes the shortest text that reads back as the same double, such as 0.1,
            // and does not depend on the locale.
            text.assign(digits, std::to_chars(digits, digits + sizeof digits, *real).ptr);
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            text = *flag ? "TRUE" : "FALSE";
        } else {
            const auto& date = std::get<TDbDateTime>(value);
            text = StoredDateTimeText(date.Value, date.Kind);
        }
        if (blob) {
            in.SetBlob(index, WriteBlob(text, transaction));
        } else {
            if (text.size() > 32765) throw TDbError("A value of " + std::to_string(text.size()) + " bytes is longer than Firebird's text parameters take.");
            // Byte values are marked as octets so that the engine does not convert them between
            // character sets.
            in.SetText(index, text, bytes ? CharsetOctets : 0);
        }
    }

    ISC_QUAD WriteBlob(const std::string& bytes, TTransaction& transaction) {
        ISC_QUAD id{};
        isc_blob_handle blob = 0;
        TStatus status;
        isc_create_blob2(status, &FDb, transaction.Handle(), &blob, &id, 0, nullptr);
        Check(status);
        for (std::size_t at = 0; at < bytes.size(); at += 32768) {
            // A segment length is an unsigned short, so content goes in pieces: 70000 bytes become
            // 32768, 32768 and 4464. Empty content writes no segment and leaves an empty blob.
            const auto size = static_cast<unsigned short>(std::min<std::size_t>(32768, bytes.size() - at));
            isc_put_segment(status, &blob, size, bytes.data() + at);
            if (status[1]) break;
        }
        TStatus closed;
        // After a failed write the close reports into `closed`, so the Check below still sees the
        // first error. Otherwise the close itself is checked.
        isc_close_blob(status[1] ? closed : status, &blob);
        Check(status);
        return id;
    }

    std::string ReadBlob(ISC_QUAD id, TTransaction& transaction) {
        isc_blob_handle blob = 0;
        TStatus status;
        isc_open_blob2(status, &FDb, transaction.Handle(), &blob, &id, 0, nullptr);
        Check(status);
        std::string bytes;
        char buffer[32768];
        for (;;) {
            unsigned short got = 0;
            const ISC_STATUS code = isc_get_segment(status, &blob, &got, sizeof buffer, buffer);
            // isc_segment means the segment was longer than the buffer and its rest comes with the
            // next call, so it counts as data. Other non-zero codes end the loop.
            if (code && code != isc_segment) break;
            bytes.append(buffer, got);
        }
        // Must be noted before closing: the end of the blob arrives as an error code, and only
        // other codes are failures.
        const bool ended = status[1] == isc_segstr_eof;
        TStatus closed;
        isc_close_blob(closed, &blob);
        if (!ended) Check(status);
        return bytes;
    }

    std::vector<TColumnInfo> Describe(TSqlda& out, bool describeTables) {
        std::vector<TColumnInfo> columns(static_cast<std::size_t>(out.Count()));
        for (std::size_t index = 0; index < columns.size(); ++index) {
            const XSQLVAR& var = out.Var(index);
            TColumnInfo& column = columns[index];
            column.Name.assign(var.aliasname, static_cast<std::size_t>(var.aliasname_length));
            const std::string table(var.relname, static_cast<std::size_t>(var.relname_length));
            const std::string name(var.sqlname, static_cast<std::size_t>(var.sqlname_length));
            // Expressions name no relation.
            if (describeTables && !table.empty() && !name.empty()) {
                // May run two catalog queries in transactions of their own while the outer
                // statement is still open. Those pass `describeTables` as false; otherwise
                // describing their columns would lead back here without end.
                const TTableInfo& info = Table(table);
                column.BaseTable = table;
                column.BaseColumn = name;
                column.InPrimaryKey = std::ranges::find(info.Key, name) != info.Key.end();
                column.AutoIncrement = info.Identity.contains(name);
            }
            column.FieldType = FieldTypeOf(var.sqltype & ~1, var.sqlscale, var.sqlsubtype, column.AutoIncrement);
        }
        return columns;
    }

    TDbRow ReadRow(TSqlda& out, const std::vector<TColumnInfo>& columns, TTransaction& transaction) {
        TDbRow row(columns.size());
        for (std::size_t index = 0; index < columns.size(); ++index) {
            const XSQLVAR& var = out.Var(index);
            // A null leaves the default value in the row. The flag is read only for nullable
            // columns.
            if ((var.sqltype & 1) && *var.sqlind < 0) continue;
            const int type = var.sqltype & ~1;
            // Scaled integers (NUMERIC, DECIMAL): a division keeps 12345.67 exact.
            const double scale = std::pow(10.0, -var.sqlscale);
            switch (type) {
            case SQL_SHORT:
                // With `sqlscale` -2 the stored 1999 is divided by 100 and gives 19.99. Without a
                // scale the value stays an integer, since a double cannot hold every 64-bit number
                // exactly.
                row[index] = var.sqlscale ? TDbValue{Read<short>(var) / scale} : TDbValue{std::int64_t{Read<short>(var)}};
                break;
            case SQL_LONG:
                row[index] = var.sqlscale ? TDbValue{Read<ISC_LONG>(var) / scale} : TDbValue{std::int64_t{Read<ISC_LONG>(var)}};
                break;
            case SQL_INT64:
                row[index] = var.sqlscale ? TDbValue{static_cast<double>(Read<ISC_INT64>(var)) / scale}
                                          : TDbValue{std::int64_t{Read<ISC_INT64>(var)}};
                break;
            case SQL_FLOAT:
                row[index] = static_cast<double>(Read<float>(var));
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                row[index] = Read<double>(var);
                break;
            case SQL_BOOLEAN:
                row[index] = Read<FB_BOOLEAN>(var) != 0;
                break;
            case SQL_TYPE_DATE:
                row[index] = TDbDateTime{DateOf(Read<ISC_DATE>(var)), ftDate};
                break;
            case SQL_TYPE_TIME:
                row[index] = TDbDateTime{TimeOf(Read<ISC_TIME>(var)), ftTime};
                break;
            case SQL_TIMESTAMP: {
                const auto stamp = Read<ISC_TIMESTAMP>(var);
                row[index] = TDbDateTime{DateOf(stamp.timestamp_date) + TimeOf(stamp.timestamp_time), ftDateTime};
                break;
            }
            case SQL_BLOB: {
                std::string bytes = ReadBlob(Read<ISC_QUAD>(var), transaction);
                // Blob subtype 1 is text and becomes a string; the other subtypes stay bytes.
                // FieldTypeOf makes the same split, and the two must agree.
                row[index] = var.sqlsubtype == 1 ? TDbValue{std::move(bytes)} : TDbValue{TDbBytes{std::move(bytes)}};
                break;
            }
            default: {
                std::string text = TextOf(var);
                if ((var.sqlsubtype & 0xff) == CharsetOctets) {
                    row[index] = TDbBytes{std::move(text)};
                } else {
                    // Only fixed-length CHAR loses its trailing blanks; in a VARCHAR they were
                    // stored on purpose and are kept.
                    row[index] = type == SQL_TEXT ? Trimmed(std::move(text)) : std::move(text);
                }
            }
            }
        }
        return row;
    }

    // The first lookup of a table is kept for the life of the session, even when it found nothing.
    // References into the map stay valid when later tables are added.
    const TTableInfo& Table(const std::string& table) {
        const auto cached = FTables.find(table);
        if (cached != FTables.end()) return cached->second;
        TTableInfo info;
        std::vector<TColumnInfo> ignored;
        std::vector<TDbRow> rows;
        // The name is passed as a parameter and compared as the catalog stores it, so letter case
        // matters. Sorting by field position gives a compound key its declared order.
        Run("SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c JOIN RDB$INDEX_SEGMENTS s "
            "ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME WHERE c.RDB$RELATION_NAME = ? AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
            "ORDER BY s.RDB$FIELD_POSITION",
            {table}, &ignored, &rows, false);
        for (const TDbRow& row : rows) info.Key.push_back(Trimmed(std::get<std::string>(row[0])));
        rows.clear();
        Run("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$IDENTITY_TYPE IS NOT NULL",
            {table}, &ignored, &rows, false);
        for (const TDbRow& row : rows) info.Identity.insert(Trimmed(std::get<std::string>(row[0])));
        return FTables[table] = std::move(info);
    }

    isc_db_handle FDb;
    std::map<std::string, TTableInfo> FTables;
};

// Appends one setting as item byte, length byte and content. The single length byte is why 255 is
// the limit.
void AddItem(std::string& dpb, char item, const std::string& value) {
    if (value.size() > 255) throw TDbError("A Firebird connection setting is longer than 255 bytes.");
    dpb += item;
    dpb += static_cast<char>(value.size());
    dpb += value;
}

}  // namespace

// Expects the type without its nullable bit. A scaled integer maps to ftFloat, as ReadRow delivers
// it as a double: SQL_INT64 with scale -2 is ftFloat, with scale 0 ftLargeint. Identity wins over
// the plain integer types.
int FieldTypeOf(int sqlType, int scale, int subType, bool identity) {
    if (identity && (sqlType == SQL_SHORT || sqlType == SQL_LONG || sqlType == SQL_INT64) && scale == 0) return ftAutoInc;
    switch (sqlType) {
    case SQL_SHORT:
        return scale ? ftFloat : ftSmallint;
    case SQL_LONG:
        return scale ? ftFloat : ftInteger;
    case SQL_INT64:
        return scale ? ftFloat : ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ftFloat;
    case SQL_TYPE_DATE:
        return ftDate;
    case SQL_TYPE_TIME:
        return ftTime;
    case SQL_TIMESTAMP:
        return ftDateTime;
    case SQL_BOOLEAN:
        return ftBoolean;
    case SQL_BLOB:
        return subType == 1 ? ftWideString : ftBlob;
    default:
        return (subType & 0xff) == CharsetOctets ? ftBlob : ftWideString;
    }
}

// A field set in the definition wins over the parameter of the same meaning; the parameters only
// fill gaps.
TFirebirdOptions ConnectionOptions(const TConnectionDefinition& definition) {
    TFirebirdOptions options;
    std::string database = definition.Database, server, port, value;
    if (database.empty()) FindParam(definition.Params, "Database", database);
    if (database.empty()) throw TDbError("Firebird needs a database: set DataBase to its path or alias.");
    // The embedded engine opens local files; a server is reached by name.
    const bool embedded = base::SameText(definition.DriverID, "IBLite");
    if (!embedded && FindParam(definition.Params, "Server", server) && !server.empty()) {
        // Server dbhost, port 3051 and database sales give "dbhost/3051:sales". Without a server
        // the database stands alone, and a port is then ignored.
        options.Target = server;
        if (FindParam(definition.Params, "Port", port) && !port.empty()) options.Target += "/" + port;
        options.Target += ":" + database;
    } else {
        options.Target = database;
    }
    const bool osLogin = FindParam(definition.Params, "OSAuthent", value) &&
                         (base::SameText(value, "Yes") || base::SameText(value, "True") || value == "1");
    // With the operating system's login, name and password are not read at all, so Connect sends
    // neither.
    if (!osLogin) {
        options.User = definition.UserName;
        // UserName is tried only when there is no User_Name line; an empty User_Name also ends the
        // search.
        if (options.User.empty() && !FindParam(definition.Params, "User_Name", options.User)) {
            FindParam(definition.Params, "UserName", options.User);
        }
        options.Password = definition.Password;
        if (options.Password.empty()) FindParam(definition.Params, "Password", options.Password);
    }
    // Values cross as UTF-8 text; another character set would garble them.
    if (FindParam(definition.Params, "CharacterSet", value) && !value.empty() && !base::SameText(value, "UTF8")) {
        throw TDbError("Firebird parameter CharacterSet=" + value + " is not supported; this host exchanges UTF8 only.");
    }
    FindParam(definition.Params, "ApplicationName", options.ApplicationName);
    if (FindParam(definition.Params, "LoginTimeout", value)) {
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.LoginTimeout);
        // The whole value must be digits that fit the number: "30" passes, while "30s" stops early
        // and is refused.
        if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
            throw TDbError("Firebird parameter LoginTimeout=" + value + " is not a number.");
        }
    }
    return options;
}

std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition) {
    const TFirebirdOptions options = ConnectionOptions(definition);
    // The settings block starts with a version byte, followed by items that each carry their own
    // length.
    std::string dpb(1, isc_dpb_version1);
    if (!options.User.empty()) AddItem(dpb, isc_dpb_user_name, options.User);
    if (!options.Password.empty()) AddItem(dpb, isc_dpb_password, options.Password);
    // Matches the character set rule in ConnectionOptions, so text in both directions is UTF-8.
    AddItem(dpb, isc_dpb_lc_ctype, "UTF8");
    if (!options.ApplicationName.empty()) AddItem(dpb, isc_dpb_process_name, options.ApplicationName);
    const ISC_LONG timeout = static_cast<ISC_LONG>(options.LoginTimeout);
    // The timeout is a binary number, not text, so its item, length of 4 and bytes are added by
    // hand.
    dpb += static_cast<char>(isc_dpb_connect_timeout);
    dpb += static_cast<char>(4);
    dpb.append(reinterpret_cast<const char*>(&timeout), 4);  // little-endian, as the library reads it
    dpb += static_cast<char>(isc_dpb_sql_dialect);
    dpb += static_cast<char>(1);
    dpb += static_cast<char>(SQL_DIALECT_V6);
    if (dpb.size() > 32767) throw TDbError("The Firebird connection settings are too long.");
    TStatus status;
    isc_db_handle db = 0;
    // The 0 tells the library that the target is a null-terminated string.
    isc_attach_database(status, 0, options.Target.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    Check(status);
    // From here on the session owns the handle and detaches it.
    return std::make_unique<TFirebirdSession>(db);
}

}  // namespace corvane::services::database::firebird
