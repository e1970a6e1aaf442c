#pragma once

#include "services/database/drivers/Driver.h"

#include <memory>
#include <string>

namespace corvane::services::database::mariadb {

// Connects to a MySQL or MariaDB server through libmariadb. Parameter lines
// it honours:
//   Server           host name or address (localhost when absent)
//   Port             TCP port (3306)
//   Database         database name when the definition has none
//   User_Name, UserName, Password   the login (also the typed settings)
//   CharacterSet     utf8mb4 (the default) or utf8; values travel as UTF-8 text
//   ApplicationName  sent as the connection attribute program_name
//   LoginTimeout     seconds to wait for the server (15)
//   UseSSL           True: refuse a connection without TLS
//   SSL_key, SSL_cert, SSL_ca, SSL_capath, SSL_cipher   the TLS files and ciphers
// Any other line is ignored.
std::unique_ptr<IDbSession> Connect(const TConnectionDefinition& definition);

// What the parameter lines ask of the client library.
struct TMariaDbOptions {
    std::string Host = "localhost";
    unsigned Port = 3306;
    std::string Database, User, Password;
    std::string CharacterSet = "utf8mb4";
    std::string ApplicationName;
    unsigned LoginTimeout = 15;
    bool RequireTls = false;
    std::string SslKey, SslCert, SslCa, SslCaPath, SslCipher;
};
TMariaDbOptions ConnectionOptions(const TConnectionDefinition& definition);

// The field type code of a column of the client library's type `type` with
// field flags `flags`, display length `length` and character set number
// `charset` (63 for binary):
//   TINYINT(1) 5, TINYINT 43, TINYINT UNSIGNED 44, SMALLINT 2, SMALLINT UNSIGNED 4,
//   MEDIUMINT, INT 3, INT UNSIGNED, BIGINT 25, FLOAT, DOUBLE, DECIMAL 6,
//   DATE 9, TIME 10, DATETIME, TIMESTAMP 11, YEAR 2, BLOB, BINARY, VARBINARY 15,
//   BIT 25, an AUTO_INCREMENT column 14, other text 24
int FieldTypeOf(int type, unsigned flags, unsigned long length, unsigned charset);

}  // namespace corvane::services::database::mariadb
