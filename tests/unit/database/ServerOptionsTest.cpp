// How the parameter lines of the page become each server engine's own
// connection options, and the engines' type tables.
#include "services/database/drivers/postgres/PostgresDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane::services::database {
namespace {

using testing::Contains;
using testing::Not;
using testing::Pair;

TConnectionDefinition Definition(const char* driver, std::vector<std::string> params) {
    TConnectionDefinition definition;
    definition.DriverID = driver;
    definition.Database = "shop";
    definition.Params = std::move(params);
    return definition;
}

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
    EXPECT_THAT(options, Contains(Pair("connect_timeout", "15")));
}

TEST(PostgresOptions, OsLoginSendsNoUserAndTimeoutIsHonoured) {
    const auto options =
        postgres::ConnectionOptions(Definition("PG", {"UserName=ann", "Password=pw", "OSAuthent=Yes", "LoginTimeout=3"}));
    EXPECT_THAT(options, Not(Contains(Pair("user", "ann"))));
    EXPECT_THAT(options, Not(Contains(Pair("password", "pw"))));
    EXPECT_THAT(options, Contains(Pair("connect_timeout", "3")));
}

TEST(PostgresOptions, BadDefinitionsAreRefused) {
    EXPECT_THROW(postgres::ConnectionOptions(Definition("PG", {"CharacterSet=LATIN1"})), TDbError);
    TConnectionDefinition noDatabase = Definition("PG", {});
    noDatabase.Database.clear();
    EXPECT_THROW(postgres::ConnectionOptions(noDatabase), TDbError);
}

TEST(PostgresTypes, OidsGiveTheirCodes) {
    const struct {
        unsigned Oid;
        bool AutoIncrement;
        int Code;
    } cases[] = {{16, false, 5},   {17, false, 15},  {21, false, 2},  {23, false, 3},  {23, true, 14},
                 {20, false, 25},  {20, true, 14},   {701, false, 6}, {1700, false, 6}, {1082, false, 9},
                 {1083, false, 10}, {1114, false, 11}, {1184, false, 11}, {25, false, 24}, {2950, false, 24}};
    for (const auto& c : cases) EXPECT_EQ(postgres::FieldTypeOf(c.Oid, c.AutoIncrement), c.Code) << c.Oid;
}

}  // namespace
}  // namespace corvane::services::database
