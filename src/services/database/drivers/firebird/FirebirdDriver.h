#pragma once

#include "services/database/drivers/Driver.h"

#include <memory>
#include <string>

namespace corvane::services::database::firebird {

// Connects to a Firebird server through libfbclient ("FB", "IB"), or opens a
// local database file with the embedded engine ("IBLite", or "FB"/"IB"
// without a Server). Parameter lines it honours:
//   Server           host name or address of the server
//   Port             TCP port (3050)
//   Database         database path or alias when the definition has none
//   User_Name, UserName, Password   the login (also the typed settings)
//   OSAuthent        Yes: send no login (the embedded engine or the
//                    environment's ISC_USER decides)
//   CharacterSet     UTF8 (the default); values travel as UTF-8 text
//   ApplicationName  the process name the server shows
//   LoginTimeout     seconds to wait for the server (15)
// Any other line is ignored.
std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition);

// What the parameter lines ask of the client library.
struct TFirebirdOptions {
    std::string Target;  // "host/port:database" or a local path
    std::string User, Password, ApplicationName;
    unsigned LoginTimeout = 15;
};
TFirebirdOptions ConnectionOptions(const TConnectionDefinition& definition);

// The field type code of a column of XSQLVAR type `sqlType` (nullable bit
// cleared), scale `scale`, sub-type `subType` (the character set of text):
//   SMALLINT 2, INTEGER 3, BIGINT 25, any of them with a scale (NUMERIC,
//   DECIMAL) 6, FLOAT, DOUBLE PRECISION 6, DATE 9, TIME 10, TIMESTAMP 11,
//   BOOLEAN 5, BLOB SUB_TYPE TEXT 24, other BLOB 15, CHAR/VARCHAR 24 (15 in
//   OCTETS), an identity column 14
int FieldTypeOf(int sqlType, int scale, int subType, bool identity);

}  // namespace corvane::services::database::firebird
