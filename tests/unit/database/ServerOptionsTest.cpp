// How the parameter lines of the page become each server engine's own
// connection options, and the engines' type tables.
#include "services/database/drivers/firebird/FirebirdDriver.h"
#include "services/database/drivers/mariadb/MariaDbDriver.h"
#include "services/database/drivers/postgres/PostgresDriver.h"

#include <ibase.h>
#include <mysql.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane::services::database {
namespace {

using testing::Contains;
using testing::Not;
using testing::Pair;

// Gives the options tests one starting point: the database is "shop" unless a test clears it, so
// only the driver name and the lines vary. The lines are taken by value and moved in, which lets a
// caller pass a braced list directly.
TConnectionDefinition Definition(const char* driver, std::vector<std::string> params) {
    TConnectionDefinition definition;
    definition.DriverID = driver;
    definition.Database = "shop";
    definition.Params = std::move(params);
    return definition;
}

// Each line must come out under the keyword that libpq understands, for example "User_Name=ann" as
// user and "ApplicationName=Till" as application_name. "Frobnicate=1" belongs to no known
// parameter and must not make the call throw.
TEST(PostgresOptions, ParameterLinesMapToLibpqKeywords) {
    const auto options = postgres::ConnectionOptions(
        Definition("PG", {"Server=db.example", "Port=6543", "User_Name=ann", "Password=pw", "ApplicationName=Till",
                          "SSLMode=verify-full", "SSLRootCert=/etc/ca.pem", "CharacterSet=UTF8", "Frobnicate=1"}));
    EXPECT_THAT(options, Contains(Pair("dbname", "shop")));
    EXPECT_THAT(options, Contains(Pair("host", "db.example")));
    EXPECT_THAT(options, Contains(Pair("port", "6543")));
    EXPECT_THAT(options, Contains(Pair("user", "ann")));
    EXPECT_THAT(options, Contains(Pair("password", "pw")));
    EXPECT_THAT(options, Contains(Pair("application_name", "Till")));
    EXPECT_THAT(options, Contains(Pair("sslmode", "verify-full")));
    EXPECT_THAT(options, Contains(Pair("sslrootcert", "/etc/ca.pem")));
    EXPECT_THAT(options, Contains(Pair("client_encoding", "UTF8")));
    // The definition has no LoginTimeout line, so 15 is the default.
    EXPECT_THAT(options, Contains(Pair("connect_timeout", "15")));
}

// OSAuthent=Yes wins over a login given beside it: neither "ann" nor "pw" may reach the server.
// LoginTimeout=3 replaces the default of 15.
TEST(PostgresOptions, OsLoginSendsNoUserAndTimeoutIsHonoured) {
    const auto options =
        postgres::ConnectionOptions(Definition("PG", {"UserName=ann", "Password=pw", "OSAuthent=Yes", "LoginTimeout=3"}));
    EXPECT_THAT(options, Not(Contains(Pair("user", "ann"))));
    EXPECT_THAT(options, Not(Contains(Pair("password", "pw"))));
    EXPECT_THAT(options, Contains(Pair("connect_timeout", "3")));
}

TEST(PostgresOptions, BadDefinitionsAreRefused) {
    // The character set is checked while the options are built, before a connection exists: UTF8
    // passes above, LATIN1 throws.
    EXPECT_THROW(postgres::ConnectionOptions(Definition("PG", {"CharacterSet=LATIN1"})), TDbError);
    TConnectionDefinition noDatabase = Definition("PG", {});
    noDatabase.Database.clear();
    // With no parameter lines in the definition, the empty database name alone must cause this
    // throw.
    EXPECT_THROW(postgres::ConnectionOptions(noDatabase), TDbError);
}

// The auto-increment flag overrides the code of an integer column: 23 gives 3 without it and 14
// with it, 20 gives 25 or 14. Several OIDs share a code, such as 701 and 1700 (both 6) or 1114 and
// 1184 (both 11).
TEST(PostgresTypes, OidsGiveTheirCodes) {
    const struct {
        unsigned Oid;
        bool AutoIncrement;
        int Code;
    } cases[] = {{16, false, 5},   {17, false, 15},  {21, false, 2},  {23, false, 3},  {23, true, 14},
                 {20, false, 25},  {20, true, 14},   {701, false, 6}, {1700, false, 6}, {1082, false, 9},
                 {1083, false, 10}, {1114, false, 11}, {1184, false, 11}, {25, false, 24}, {2950, false, 24}};
    // EXPECT_EQ does not stop the loop, so the streamed OID tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(postgres::FieldTypeOf(c.Oid, c.AutoIncrement), c.Code) << c.Oid;
}

// Here the result is a struct rather than keyword pairs, so port and timeout must arrive as
// numbers and "UseSSL=True" as a flag. The user comes from "UserName", while the PostgreSQL and
// Firebird mappings are tested with "User_Name".
TEST(MariaDbOptions, ParameterLinesMapToClientOptions) {
    const auto options = mariadb::ConnectionOptions(Definition(
        "MySQL", {"Server=db.example", "Port=3307", "UserName=ann", "Password=pw", "CharacterSet=utf8", "LoginTimeout=4",
                  "UseSSL=True", "SSL_ca=/etc/ca.pem", "ApplicationName=Till", "Frobnicate=1"}));
    EXPECT_EQ(options.Host, "db.example");
    EXPECT_EQ(options.Port, 3307u);
    EXPECT_EQ(options.Database, "shop");
    EXPECT_EQ(options.User, "ann");
    EXPECT_EQ(options.Password, "pw");
    EXPECT_EQ(options.CharacterSet, "utf8");
    EXPECT_EQ(options.LoginTimeout, 4u);
    EXPECT_TRUE(options.RequireTls);
    EXPECT_EQ(options.SslCa, "/etc/ca.pem");
    EXPECT_EQ(options.ApplicationName, "Till");
    // A definition without lines shows the defaults, which differ from the values given above:
    // 3306 against 3307, 15 against 4, utf8mb4 against utf8.
    const auto defaults = mariadb::ConnectionOptions(Definition("MySQL", {}));
    EXPECT_EQ(defaults.Port, 3306u);
    EXPECT_EQ(defaults.LoginTimeout, 15u);
    EXPECT_EQ(defaults.CharacterSet, "utf8mb4");
}

TEST(MariaDbOptions, BadDefinitionsAreRefused) {
    // The port holds the letter o. The whole text must be a number, so reading 33 and dropping the
    // rest would be wrong.
    EXPECT_THROW(mariadb::ConnectionOptions(Definition("MySQL", {"Port=33o6"})), TDbError);
    EXPECT_THROW(mariadb::ConnectionOptions(Definition("MySQL", {"CharacterSet=latin1"})), TDbError);
    TConnectionDefinition noDatabase = Definition("MySQL", {});
    noDatabase.Database.clear();
    EXPECT_THROW(mariadb::ConnectionOptions(noDatabase), TDbError);
}

// The type alone does not settle the code. MYSQL_TYPE_TINY gives 5 at length 1 but 43 at length 4,
// and 44 when unsigned. MYSQL_TYPE_LONG gives 3, 14 with the auto-increment flag and 25 when
// unsigned. For strings and blobs the character set decides: 45 gives 24, 63 gives 15.
TEST(MariaDbTypes, FieldsGiveTheirCodes) {
    const struct {
        int Type;
        unsigned Flags;
        unsigned long Length;
        unsigned Charset;
        int Code;
    } cases[] = {
        {MYSQL_TYPE_TINY, 0, 1, 63, 5},           {MYSQL_TYPE_TINY, 0, 4, 63, 43},
        {MYSQL_TYPE_TINY, UNSIGNED_FLAG, 3, 63, 44}, {MYSQL_TYPE_SHORT, UNSIGNED_FLAG, 5, 63, 4},
        {MYSQL_TYPE_LONG, 0, 11, 63, 3},          {MYSQL_TYPE_LONG, AUTO_INCREMENT_FLAG, 11, 63, 14},
        {MYSQL_TYPE_LONG, UNSIGNED_FLAG, 10, 63, 25}, {MYSQL_TYPE_LONGLONG, 0, 20, 63, 25},
        {MYSQL_TYPE_NEWDECIMAL, 0, 14, 63, 6},    {MYSQL_TYPE_DATETIME, 0, 23, 63, 11},
        {MYSQL_TYPE_TIME, 0, 10, 63, 10},         {MYSQL_TYPE_VAR_STRING, 0, 80, 45, 24},
        {MYSQL_TYPE_VAR_STRING, 0, 80, 63, 15},   {MYSQL_TYPE_BLOB, 0, 65535, 45, 24},
        {MYSQL_TYPE_BLOB, 0, 65535, 63, 15},
    };
    for (const auto& c : cases) EXPECT_EQ(mariadb::FieldTypeOf(c.Type, c.Flags, c.Length, c.Charset), c.Code) << c.Type;
}

// The target is built as server/port:database. Without a port the slash goes too
// ("db.example:shop"), and without a server only the database remains. IBLite ignores both lines,
// so the same parameters that give "db.example/3051:shop" for FB give plain "shop".
TEST(FirebirdOptions, ServersAreNamedAndIbLiteOpensLocalFiles) {
    const struct {
        const char* Driver;
        std::vector<std::string> Params;
        const char* Target;
    } cases[] = {
        {"FB", {"Server=db.example", "Port=3051"}, "db.example/3051:shop"},
        {"IB", {"Server=db.example"}, "db.example:shop"},
        {"FB", {}, "shop"},
        {"IBLite", {"Server=db.example", "Port=3051"}, "shop"},
    };
    for (const auto& c : cases) {
        // Two rows expect "shop", so the trace text alone does not tell the FB row from the IBLite
        // row.
        EXPECT_EQ(firebird::ConnectionOptions(Definition(c.Driver, c.Params)).Target, c.Target) << c.Target;
    }
}

TEST(FirebirdOptions, LoginAndTimeout) {
    auto options =
        firebird::ConnectionOptions(Definition("FB", {"User_Name=ann", "Password=pw", "LoginTimeout=5", "ApplicationName=Till"}));
    EXPECT_EQ(options.User, "ann");
    EXPECT_EQ(options.Password, "pw");
    EXPECT_EQ(options.LoginTimeout, 5u);
    EXPECT_EQ(options.ApplicationName, "Till");
    // The second definition also leaves out LoginTimeout, so it covers the cleared login and the
    // default of 15 in one go.
    options = firebird::ConnectionOptions(Definition("FB", {"User_Name=ann", "Password=pw", "OSAuthent=Yes"}));
    EXPECT_EQ(options.User, "");
    EXPECT_EQ(options.Password, "");
    EXPECT_EQ(options.LoginTimeout, 15u);
    EXPECT_THROW(firebird::ConnectionOptions(Definition("FB", {"CharacterSet=WIN1252"})), TDbError);
    // A timeout that is no number is refused rather than replaced by the default.
    EXPECT_THROW(firebird::ConnectionOptions(Definition("FB", {"LoginTimeout=soon"})), TDbError);
}

// Scale and subtype change the code. SQL_INT64 gives 25 at scale 0 but 6 at scale -2, because a
// scaled integer carries decimals: a stored 1250 means 12.50. Subtype 1 gives 24 for a blob but 15
// for SQL_TEXT, so the subtype can only be read together with the type.
TEST(FirebirdTypes, ColumnsGiveTheirCodes) {
    const struct {
        int Type, Scale, SubType;
        bool Identity;
        int Code;
    } cases[] = {
        {SQL_SHORT, 0, 0, false, 2},  {SQL_LONG, 0, 0, false, 3},     {SQL_LONG, 0, 0, true, 14},
        {SQL_INT64, 0, 0, false, 25}, {SQL_INT64, -2, 0, false, 6},   {SQL_DOUBLE, 0, 0, false, 6},
        {SQL_TYPE_DATE, 0, 0, false, 9}, {SQL_TYPE_TIME, 0, 0, false, 10}, {SQL_TIMESTAMP, 0, 0, false, 11},
        {SQL_BOOLEAN, 0, 0, false, 5}, {SQL_BLOB, 0, 1, false, 24},   {SQL_BLOB, 0, 0, false, 15},
        {SQL_VARYING, 0, 4, false, 24}, {SQL_TEXT, 0, 1, false, 15},
    };
    for (const auto& c : cases) EXPECT_EQ(firebird::FieldTypeOf(c.Type, c.Scale, c.SubType, c.Identity), c.Code) << c.Type;
}

}  // namespace
}  // namespace corvane::services::database
