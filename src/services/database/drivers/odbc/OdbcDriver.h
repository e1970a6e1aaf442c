#pragma once

#include "services/database/drivers/Driver.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::services::database::odbc {

// Connects to Microsoft SQL Server ("MSSQL") through unixODBC and the FreeTDS
// ODBC driver. Parameter lines it honours:
//   Server           host name or address, or "host\instance"
//   Port             TCP port (1433; FreeTDS asks the browser for an instance's)
//   Database         database name when the definition has none
//   User_Name, UserName, Password   the SQL Server login (also the typed settings)
//   OSAuthent        Yes: a Windows (Kerberos) login instead
//   ApplicationName  the program name the server shows
//   LoginTimeout     seconds to wait for the server (15)
//   Encrypt          Yes/Strict/No: TLS for the connection (FreeTDS's Encryption)
//   ODBCDriver       another ODBC driver (name or library path) than FreeTDS
// Any other line is ignored. Values travel as UTF-8 (ClientCharset).
std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition);

// The ODBC connection string for a definition; a value that could end
// itself (";", "}") is braced, so no value can add keys of its own.
std::string ConnectionString(const TConnectionDefinition& definition);

// The seconds to wait for the server.
unsigned LoginTimeout(const TConnectionDefinition& definition);

// The field type code of a column of ODBC SQL type `sqlType`:
//   BIT 5, TINYINT 44, SMALLINT 2, INTEGER 3, BIGINT 25, REAL, FLOAT, DOUBLE,
//   DECIMAL, NUMERIC 6, DATE 9, TIME (and SQL Server's time) 10, TIMESTAMP
//   (datetime, datetime2) 11, BINARY, VARBINARY, LONGVARBINARY 15, other
//   (text, nvarchar, uniqueidentifier) 24; an auto-increment (identity) column 14
int FieldTypeOf(int sqlType, bool autoIncrement);

// The INSERT with the read-back of `generated` columns: OUTPUT INSERTED on
// SQL Server, RETURNING elsewhere.
std::string InsertReturning(const IDbSession& session, bool sqlServer, const std::string& table,
                            const std::vector<std::string>& columns, const std::vector<std::string>& generated);

}  // namespace corvane::services::database::odbc
