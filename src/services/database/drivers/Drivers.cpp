#include "services/database/drivers/Driver.h"

#include "base/AsciiCase.h"
#include "services/database/drivers/sqlite/SqliteDriver.h"

namespace corvane::services::database {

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

std::unique_ptr<IDbSession> ConnectSession(const TConnectionDefinition& definition) {
    // Driver ids compare as the access layer's do, in any letter case.
    if (base::SameText(definition.DriverID, "SQLite")) return sqlite::Connect(definition);
    throw TDbError("Unknown database driver \"" + definition.DriverID + "\"; this host serves: SQLite.");
}

}  // namespace corvane::services::database
