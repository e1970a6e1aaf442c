#include "services/database/drivers/sqlite/SqliteValues.h"

#include "base/AsciiCase.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace corvane::services::database::sqlite {

namespace {

// Reads `count` digits at `at`; false when any is missing.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "HH:MM[:SS[.SSS]]" from `at` to the end (a final "Z" allowed).
bool ParseTime(std::string_view text, std::size_t at, json::DateTimeParts& parts) {
    if (!Digits(text, at, 2, parts.hour) || text.size() < at + 5 || text[at + 2] != ':' ||
        !Digits(text, at + 3, 2, parts.minute)) {
        return false;
    }
    std::size_t next = at + 5;
    if (next < text.size() && text[next] == ':') {
        if (!Digits(text, next + 1, 2, parts.second)) return false;
        next += 3;
        if (next < text.size() && text[next] == '.') {
            // Up to three digits count; SQLite may keep more.
            std::size_t end = next + 1;
            int scale = 100;
            parts.millisecond = 0;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
                parts.millisecond += (text[end] - '0') * scale;
                scale /= 10;
                ++end;
            }
            if (end == next + 1) return false;
            next = end;
        }
    }
    if (next < text.size() && text[next] == 'Z') ++next;
    return next == text.size();
}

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
        return text;
    }
    case SQLITE_BLOB:
        return Bytes(statement, index);
    default:
        return {};
    }
}

}  // namespace

std::optional<json::TDateTime> ParseStoredDateTime(std::string_view text) {
    json::DateTimeParts parts;
    bool valid;
    if (text.size() >= 5 && text[2] == ':') {
        valid = ParseTime(text, 0, parts);
    } else {
        valid = Digits(text, 0, 4, parts.year) && text.size() >= 10 && text[4] == '-' && Digits(text, 5, 2, parts.month) &&
                text[7] == '-' && Digits(text, 8, 2, parts.day);
        if (valid && text.size() > 10) valid = (text[10] == ' ' || text[10] == 'T') && ParseTime(text, 11, parts);
    }
    if (!valid) return std::nullopt;
    try {
        return json::EncodeDateTime(parts);
    } catch (const json::DateTimeError&) {
        return std::nullopt;
    }
}

std::string StoredDateTimeText(json::TDateTime value, int kind) {
    const json::DateTimeParts p = json::DecodeDateTime(value);
    char text[32];
    if (kind == ftDate) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
    } else if (kind == ftTime) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", p.hour, p.minute, p.second, p.millisecond);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second, p.millisecond);
    }
    return text;
}

int BindValue(sqlite3_stmt* statement, int index, const TDbValue& value) {
    struct TBinder {
        sqlite3_stmt* Statement;
        int Index;
        int operator()(std::monostate) const { return sqlite3_bind_null(Statement, Index); }
        int operator()(std::int64_t number) const { return sqlite3_bind_int64(Statement, Index, number); }
        int operator()(double number) const { return sqlite3_bind_double(Statement, Index, number); }
        int operator()(bool flag) const { return sqlite3_bind_int(Statement, Index, flag ? 1 : 0); }
        int operator()(const std::string& text) const {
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
