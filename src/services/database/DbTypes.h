#pragma once

#include "json/DateTimeText.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace corvane::services::database {

// Field type codes, as the page reads them in "FieldType" and as they decide
// the value forms of rows. Only the codes the drivers produce are named.
enum TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftWideString = 24,
    ftLargeint = 25,
    ftTimeStamp = 36,
    ftShortint = 43,
    ftByte = 44,
};

// A date, time or date-time value; `Kind` is ftDate, ftTime or ftDateTime and
// tells the driver how its engine stores it.
struct TDbDateTime {
    json::TDateTime Value = 0;
    int Kind = ftDateTime;
    friend bool operator==(const TDbDateTime&, const TDbDateTime&) = default;
};

// Bytes of a binary column; any byte values.
struct TDbBytes {
    std::string Bytes;
    friend bool operator==(const TDbBytes&, const TDbBytes&) = default;
};

// One column value as the access layer holds it. Text is UTF-8.
using TDbValue = std::variant<std::monostate, std::int64_t, double, std::string, TDbBytes, TDbDateTime, bool>;
using TDbRow = std::vector<TDbValue>;

inline bool IsNull(const TDbValue& value) { return std::holds_alternative<std::monostate>(value); }

// A column of a result as the engine describes it. The base table and column
// come from the engine's metadata and are empty for expressions.
struct TColumnInfo {
    std::string Name;
    int FieldType = ftUnknown;
    std::string BaseTable;
    std::string BaseColumn;
    bool InPrimaryKey = false;
    bool AutoIncrement = false;  // the engine assigns it when an insert leaves it out
};

}  // namespace corvane::services::database
