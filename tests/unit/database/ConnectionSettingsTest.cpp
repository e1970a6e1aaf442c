/*
 * Checks how a JSON object of connection settings is spread over a TConnectionDefinition. Some
 * keys are converted into typed fields, the entries of "Params" are copied as they stand, and
 * other keys become "Name=value" lines in the object's order, unless the caller lists them as
 * skipped. The tests send JSON text through Applied, which fills a fresh definition and lets a
 * conversion error pass to its caller.
 */
#include "services/database/ConnectionSettings.h"

#include "json/Parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane::services::database {
namespace {

using testing::ElementsAre;

TConnectionDefinition Applied(const std::string& settings, std::initializer_list<std::string_view> skipped = {"DBDriverGUID"}) {
    TConnectionDefinition definition;
    ApplyConnectionSettings(definition, *json::Parse(settings), skipped);
    return definition;
}

TEST(ConnectionSettings, TypedSettingsAndParameterLinesInOrder) {
    const TConnectionDefinition definition = Applied(R"({
        "DBDriverGUID": "c1", "Port": 5432, "LoginPrompt": "TRUE", "UserName": "ann", "Password": "s3cret",
        "MonitorByInitial": 1, "Pooled": true, "PoolCleanupTimeout": "1000", "PoolExpireTimeout": 2000,
        "PoolMaximumItems": 7, "Params": ["CharacterSet=UTF8", "Port=5433"], "OpenMode": "ReadOnly",
        "DataBase": "x.db", "Flag": false, "Empty": null})");
    // Lines of the same name are neither merged nor replaced: the key gives "Port=5432" and the
    // array later adds "Port=5433". A null leaves an empty value after the equals sign.
    EXPECT_THAT(definition.Params, ElementsAre("Port=5432", "CharacterSet=UTF8", "Port=5433", "OpenMode=ReadOnly",
                                               "DataBase=x.db", "Flag=false", "Empty="));
    EXPECT_TRUE(definition.LoginPrompt);
    EXPECT_EQ(definition.UserName, "ann");
    EXPECT_EQ(definition.Password, "s3cret");
    EXPECT_TRUE(definition.MonitorBy);
    EXPECT_TRUE(definition.Pooled);
    // The number may come as text, as here, or as a JSON number, as in the next setting.
    EXPECT_EQ(definition.PoolCleanupTimeout, 1000);
    EXPECT_EQ(definition.PoolExpireTimeout, 2000);
    EXPECT_EQ(definition.PoolMaximumItems, 7);
}

TEST(ConnectionSettings, ScriptFormSkipsItsOwnKeys) {
    // "GUID" is not in the skip list, so it turns into a line like an ordinary setting.
    const TConnectionDefinition definition = Applied(
        R"({"GUID":"g","DBDriverGUID":"c","DriverID":"SQLite","DataBase":"a.db","QueryText":"select 1"})",
        {"DBDriverGUID", "DataBase", "DriverID"});
    EXPECT_THAT(definition.Params, ElementsAre("GUID=g", "QueryText=select 1"));
}

// The text is neither taken as a single line nor passed on as "Params=Port=1".
TEST(ConnectionSettings, ParamsThatIsNoArrayAddsNothing) {
    EXPECT_TRUE(Applied(R"({"Params": "Port=1"})").Params.empty());
}

TEST(ConnectionSettings, ConversionErrorsCarryTheText) {
    const struct {
        const char* Settings;
        const char* Error;
    } cases[] = {
        {R"({"LoginPrompt": "maybe"})", "'maybe' is not a valid boolean value"},
        {R"({"Pooled": "yes"})", "'yes' is not a valid boolean value"},
        {R"({"PoolMaximumItems": "ten"})", "'ten' is not a valid integer value"},
        {R"({"PoolExpireTimeout": 1.5})", "'1.5' is not a valid integer value"},
        {R"({"PoolCleanupTimeout": true})", "'true' is not a valid integer value"},
        {R"({"Server": {"Name": "x"}})", "The connection setting \"Server\" must be a text, a number or a Boolean."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Settings);
        try {
            // Must throw; reaching the next statement is the failure. Nothing is rounded or
            // coerced on the way: 1.5 does not become 1, and true does not become 1 for an integer
            // field.
            Applied(c.Settings);
            ADD_FAILURE() << "no error";
        } catch (const TDbError& error) {
            EXPECT_STREQ(error.what(), c.Error);
        }
    }
}

}  // namespace
}  // namespace corvane::services::database
