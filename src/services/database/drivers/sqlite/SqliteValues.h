#pragma once

#include "services/database/DbTypes.h"

#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace corvane::services::database::sqlite {

// How values of each field type are kept in SQLite's storage classes:
// dates, times and date-times as text ("YYYY-MM-DD", "HH:MM:SS.SSS",
// "YYYY-MM-DD HH:MM:SS.SSS", the forms SQLite's date functions read),
// Booleans as 0 and 1, bytes as blobs.

// Binds `value` to parameter `index` (from 1); the SQLite result code.
int BindValue(sqlite3_stmt* statement, int index, const TDbValue& value);

// Reads column `index` as a value of `fieldType`. A stored value that does not
// fit the type (text in a date column that is no date) is read as it is.
TDbValue ReadValue(sqlite3_stmt* statement, int index, int fieldType);

// The field type of a value of an undeclared column, by its storage class.
int FieldTypeOfStorage(int storageClass);

}  // namespace corvane::services::database::sqlite
