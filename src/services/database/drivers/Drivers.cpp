/*
 * Picks the engine for a connection definition and builds SQL text out of what a session can do.
 * ConnectSession compares the driver id and hands the definition to one engine's Connect.
 * InsertStatement takes quoting and placeholders from the session it is given, so the same routine
 * fits different dialects.
 */
#include "services/database/drivers/Driver.h"

#include "base/AsciiCase.h"
#include "services/database/drivers/firebird/FirebirdDriver.h"
#include "services/database/drivers/mariadb/MariaDbDriver.h"
#include "services/database/drivers/odbc/OdbcDriver.h"
#include "services/database/drivers/postgres/PostgresDriver.h"
#include "services/database/drivers/sqlite/SqliteDriver.h"

namespace corvane::services::database {

// Splits at the first '=', so "Options=a=b" yields "a=b". The first matching line wins, lines
// without '=' are skipped, and `value` stays untouched when nothing matches.
bool FindParam(const std::vector<std::string>& params, std::string_view name, std::string& value) {
    for (const std::string& line : params) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && base::SameText(std::string_view(line).substr(0, equals), name)) {
            value = line.substr(equals + 1);
            return true;
        }
    }
    return false;
}

std::string QuoteName(std::string_view name, char open, char close) {
    std::string quoted(1, open);
    for (const char c : name) {
        // Doubling the closing mark keeps it inside the name: a]b in square brackets becomes
        // [a]]b].
        if (c == close) quoted += close;
        quoted += c;
    }
    return quoted += close;
}

std::string QuotedList(const IDbSession& session, const std::vector<std::string>& names, std::string_view prefix) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + std::string(prefix) + session.QuoteIdentifier(name);
    return list;
}

std::string InsertStatement(const IDbSession& session, const std::string& table, const std::vector<std::string>& columns,
                            std::string_view output) {
    std::string sql = "INSERT INTO " + session.QuoteIdentifier(table);
    // With no columns there is nothing to list, so DEFAULT VALUES takes the place of both lists.
    if (columns.empty()) return sql + (output.empty() ? "" : " ") + std::string(output) + " DEFAULT VALUES";
    std::string placeholders;
    for (std::size_t index = 0; index < columns.size(); ++index) {
        // The index starts at 0 and follows `columns`, so the values must be bound in that same
        // order.
        placeholders += (index ? ", " : "") + session.Placeholder(index);
    }
    return sql + " (" + QuotedList(session, columns) + ")" + (output.empty() ? "" : " ") + std::string(output) + " VALUES (" +
           placeholders + ")";
}

std::unique_ptr<IDbSession> ConnectSession(const TConnectionDefinition& definition) {
    // Driver ids compare as the access layer's do, in any letter case.
    if (base::SameText(definition.DriverID, "SQLite")) return sqlite::Connect(definition);
    if (base::SameText(definition.DriverID, "PG")) return postgres::Connect(definition);
    if (base::SameText(definition.DriverID, "MySQL")) return mariadb::Connect(definition);
    if (base::SameText(definition.DriverID, "FB") || base::SameText(definition.DriverID, "IB") ||
        base::SameText(definition.DriverID, "IBLite")) {
        return firebird::Connect(definition);
    }
    if (base::SameText(definition.DriverID, "MSSQL")) return odbc::Connect(definition);
    throw TDbError("Unknown database driver \"" + definition.DriverID + "\"; this host serves: SQLite, PG, MySQL, FB, IB, IBLite, MSSQL.");
}

}  // namespace corvane::services::database
