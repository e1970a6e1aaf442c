#pragma once

#include "services/database/drivers/Driver.h"

#include <memory>
#include <string_view>

namespace corvane::services::database::sqlite {

// Opens the SQLite file named by the definition's database (relative paths
// against the current directory). Parameter lines it honours:
//   OpenMode     CreateUTF8 (default: creates a missing file), CreateUTF16,
//                ReadWrite, ReadOnly (neither creates a file; ReadOnly never writes)
//   JournalMode  Delete, Truncate, Persist, Memory, WAL, Off (not for ReadOnly,
//                which reads the journal the file has)
//   LockingMode  Normal (default), Exclusive
//   Synchronous  Off, Normal, Full, Extra
//   ForeignKeys  On, Off
//   BusyTimeout  milliseconds to wait for another process's lock (default 2000)
//   CacheSize    pages (or -kibibytes), as PRAGMA cache_size takes it
// Any other line is ignored. SQLite has no users, so the user name is
// ignored; pooling settings are accepted and ignored (one session per
// connection object). A password is refused: this build cannot encrypt a
// file, and a page that asked for it must not get a clear one.
std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition);

// The field type code of a column declared as `declaredType`:
//   declared type                         code
//   INTEGER PRIMARY KEY AUTOINCREMENT     14 auto-increment
//   BOOLEAN, BOOL                          5 Boolean
//   DATE                                   9 date
//   TIME                                  10 time
//   DATETIME, TIMESTAMP                   11 date and time
//   REAL, FLOAT, DOUBLE [PRECISION]        6 floating point
//   NUMERIC, DECIMAL                       6 floating point
//   other names holding INT               25 64-bit integer
//   other names holding CHAR, CLOB, TEXT  24 wide string
//   BLOB                                  15 binary large object
//   anything else                         24 wide string
// (The INT/CHAR/TEXT rule is SQLite's own type affinity.) Columns without a
// declared type (expressions) take the code of their first value's storage class.
int FieldTypeOf(std::string_view declaredType, bool autoIncrement);

}  // namespace corvane::services::database::sqlite
