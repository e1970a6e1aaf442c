#pragma once

#include "services/database/drivers/Driver.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvane::services::database::postgres {

// Connects to a PostgreSQL server through libpq. Parameter lines it honours:
//   Server           host name, address or socket folder (libpq's default when absent)
//   Port             TCP port (5432)
//   Database         database name when the definition has none
//   User_Name, UserName, Password   the login (also the typed settings)
//   OSAuthent        Yes: log in as the operating-system user (no password sent)
//   CharacterSet     client encoding (UTF8 when absent; values always travel as UTF-8 text)
//   ApplicationName  shown in the server's activity list
//   LoginTimeout     seconds to wait for the server (15)
//   SSLMode, SSLCert, SSLKey, SSLRootCert   as libpq's sslmode, sslcert, sslkey, sslrootcert
// Any other line is ignored.
std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition);

// The libpq keyword/value pairs for a definition (the password among them).
// Throws TDbError when the database is missing.
std::vector<std::pair<std::string, std::string>> ConnectionOptions(const TConnectionDefinition& definition);

// The field type code of a column of type `oid`; `autoIncrement` for a serial
// or identity column:
//   bool 5, bytea 15, int2 2, int4 3, int8 25, oid 25, float4/float8/numeric 6,
//   date 9, time/timetz 10, timestamp/timestamptz 11, serial/identity 14,
//   char/varchar/text/name/json/uuid/anything else 24
int FieldTypeOf(unsigned oid, bool autoIncrement);

}  // namespace corvane::services::database::postgres
