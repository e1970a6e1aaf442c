/*
 * Moves values between the host's TDbValue and SQLite statements, keeping no state between calls.
 * Binding goes by the alternative the value holds. Reading goes first by the column's field type
 * and then by the storage class of the current row, because SQLite lets rows of one column hold
 * different classes. What a date or Boolean column cannot interpret comes back as plain text or
 * bytes instead of failing.
 */
#include "services/database/drivers/sqlite/SqliteValues.h"

#include "base/AsciiCase.h"
#include "services/database/drivers/StoredDateTime.h"

#include <sqlite3.h>


namespace corvane::services::database::sqlite {

namespace {

// The text is fetched before its length: sqlite3_column_bytes then counts the UTF-8 form just
// produced. Passing that length keeps embedded zero bytes. ReadValue has ruled out NULL by then.
TDbValue Text(sqlite3_stmt* statement, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

TDbValue Bytes(sqlite3_stmt* statement, int index) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, index));
    return TDbBytes{std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))};
}

// The julian day number of 1899-12-30 00:00, the host's day zero.
constexpr double JulianDayZero = 2415018.5;

// The storage class decides how the number is understood: the real 2415019.5 is a julian day and
// gives 1.0, which is 1899-12-31.
TDbValue ReadDateTime(sqlite3_stmt* statement, int index, int kind) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_TEXT: {
        TDbValue text = Text(statement, index);
        if (auto value = ParseStoredDateTime(std::get<std::string>(text))) return TDbDateTime{*value, kind};
        return text;
    }
    case SQLITE_FLOAT:  // SQLite's date functions read a number as a julian day
        return TDbDateTime{sqlite3_column_double(statement, index) - JulianDayZero, kind};
    case SQLITE_INTEGER:  // and an integer, with 'unixepoch', as seconds since 1970
        // 25569 is 1970-01-01 counted from day zero. Dividing as a double keeps the time of day:
        // 43200 gives 25569.5, noon on that date.
        return TDbDateTime{static_cast<double>(sqlite3_column_int64(statement, index)) / 86400.0 + 25569.0, kind};
    case SQLITE_BLOB:
        return Bytes(statement, index);
    default:
        return {};
    }
}

TDbValue ReadBoolean(sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, index) != 0;
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index) != 0;
    case SQLITE_TEXT: {
        TDbValue text = Text(statement, index);
        const auto& word = std::get<std::string>(text);
        if (base::SameText(word, "true")) return true;
        if (base::SameText(word, "false")) return false;
        // Text other than the two words stays text, so the caller can receive a string from a
        // Boolean column.
        return text;
    }
    case SQLITE_BLOB:
        return Bytes(statement, index);
    default:
        return {};
    }
}

}  // namespace

int BindValue(sqlite3_stmt* statement, int index, const TDbValue& value) {
    struct TBinder {
        sqlite3_stmt* Statement;
        int Index;
        int operator()(std::monostate) const { return sqlite3_bind_null(Statement, Index); }
        int operator()(std::int64_t number) const { return sqlite3_bind_int64(Statement, Index, number); }
        int operator()(double number) const { return sqlite3_bind_double(Statement, Index, number); }
        int operator()(bool flag) const { return sqlite3_bind_int(Statement, Index, flag ? 1 : 0); }
        int operator()(const std::string& text) const {
            // SQLITE_TRANSIENT has SQLite copy the bytes during the call. The date overload below
            // depends on it, as its text is gone once the bind returns.
            return sqlite3_bind_text64(Statement, Index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        int operator()(const TDbBytes& bytes) const {
            // A non-null pointer keeps an empty value a blob rather than NULL.
            return sqlite3_bind_blob64(Statement, Index, bytes.Bytes.empty() ? "" : bytes.Bytes.data(), bytes.Bytes.size(),
                                       SQLITE_TRANSIENT);
        }
        int operator()(const TDbDateTime& date) const { return (*this)(StoredDateTimeText(date.Value, date.Kind)); }
    };
    return std::visit(TBinder{statement, index}, value);
}

TDbValue ReadValue(sqlite3_stmt* statement, int index, int fieldType) {
    // Must come first: past this point a NULL would read as empty bytes in a blob column, and Text
    // would build a string from a null pointer.
    if (sqlite3_column_type(statement, index) == SQLITE_NULL) return {};
    switch (fieldType) {
    case ftDate:
    case ftTime:
    case ftDateTime:
        return ReadDateTime(statement, index, fieldType);
    case ftBoolean:
        return ReadBoolean(statement, index);
    case ftBlob:
        return Bytes(statement, index);
    default:
        break;
    }
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        // SQLite's NUMERIC affinity stores 3.0 as the integer 3; widening it here keeps such a
        // column floating point from row to row.
        if (fieldType == ftFloat) return static_cast<double>(sqlite3_column_int64(statement, index));
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    case SQLITE_BLOB:
        return Bytes(statement, index);
    default:
        return Text(statement, index);
    }
}

// Text and NULL both take the default, so an undeclared column whose first value is NULL counts as
// wide string.
int FieldTypeOfStorage(int storageClass) {
    switch (storageClass) {
    case SQLITE_INTEGER:
        return ftLargeint;
    case SQLITE_FLOAT:
        return ftFloat;
    case SQLITE_BLOB:
        return ftBlob;
    default:
        return ftWideString;
    }
}

}  // namespace corvane::services::database::sqlite
