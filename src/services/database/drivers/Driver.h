#pragma once

#include "services/database/DbTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::services::database {

// A failure of the access layer or of one of its engines; what() is the text
// the page is given.
class TDbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where and how to connect. Typed settings sit beside the parameter lines the
// page passed through; each driver takes what its engine knows.
struct TConnectionDefinition {
    std::string DriverID;
    std::string Database;
    std::vector<std::string> Params;  // "Name=Value" lines, in the order given
    std::string UserName;
    std::string Password;
    bool LoginPrompt = false;
    bool MonitorBy = false;
    bool Pooled = false;
    std::int32_t PoolCleanupTimeout = 30000;
    std::int32_t PoolExpireTimeout = 90000;
    std::int32_t PoolMaximumItems = 50;

    friend bool operator==(const TConnectionDefinition&, const TConnectionDefinition&) = default;
};

// Reads the value of the first parameter line "name=..." (name in any letter
// case) into `value`; false when there is none.
bool FindParam(const std::vector<std::string>& params, std::string_view name, std::string& value);

// A statement that returns rows; all of them come before the statement ends.
class IDbCursor {
public:
    virtual ~IDbCursor() = default;
    virtual const std::vector<TColumnInfo>& Columns() const = 0;
    // Reads the next row into `row` (one value per column); false past the last.
    virtual bool Fetch(TDbRow& row) = 0;
};

// One open session of an engine. Values always travel as bound parameters.
class IDbSession {
public:
    virtual ~IDbSession() = default;
    // Runs the one statement of `sql`; the cursor must end before the session.
    virtual std::unique_ptr<IDbCursor> OpenCursor(const std::string& sql, const TDbRow& params) = 0;
    // Runs `sql` to its end, reading past any rows; the rows it inserted,
    // changed or deleted.
    virtual std::int64_t Execute(const std::string& sql, const TDbRow& params) = 0;
    // A table or column name made safe to write into SQL text.
    virtual std::string QuoteIdentifier(std::string_view name) const = 0;
    // The placeholder of the parameter at `index` (from 0).
    virtual std::string Placeholder(std::size_t index) const = 0;
    // The primary key columns of `table` in key order; empty when it has none.
    virtual std::vector<std::string> PrimaryKeyColumns(const std::string& table) = 0;
    // Inserts one row into `table`, its `columns` set to `values` (all other
    // columns take their defaults); the values the engine gave the
    // `generated` columns, in that order.
    virtual TDbRow InsertRow(const std::string& table, const std::vector<std::string>& columns, const TDbRow& values,
                             const std::vector<std::string>& generated) = 0;
};

// "INSERT INTO t (a, b) VALUES (p1, p2)" in the session's quoting and
// placeholders, `output` between the column list and VALUES; with no columns,
// "INSERT INTO t DEFAULT VALUES".
std::string InsertStatement(const IDbSession& session, const std::string& table, const std::vector<std::string>& columns,
                            std::string_view output = {});

// `name` between `open` and `close`, each `close` inside it doubled: how every
// engine quotes an identifier, with its own delimiters.
std::string QuoteName(std::string_view name, char open, char close);

// ", "-separated quoted names.
std::string QuotedList(const IDbSession& session, const std::vector<std::string>& names, std::string_view prefix = {});

// Opens a session of the engine named by the definition's driver id. Throws
// TDbError for an unknown driver id and for every failure of the engine.
std::unique_ptr<IDbSession> ConnectSession(const TConnectionDefinition& definition);

}  // namespace corvane::services::database
