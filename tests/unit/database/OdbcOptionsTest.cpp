// How the parameter lines of the page become the FreeTDS connection string
// for SQL Server, and the ODBC type table.
#include "services/database/drivers/odbc/OdbcDriver.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

namespace corvane::services::database {
namespace {

// The database is "shop" throughout, which is why DATABASE=shop appears in every expected string;
// a test that needs none has to clear it.
TConnectionDefinition Definition(const char* driver, std::vector<std::string> params) {
    TConnectionDefinition definition;
    definition.DriverID = driver;
    definition.Database = "shop";
    definition.Params = std::move(params);
    return definition;
}

TEST(MssqlOptions, ParameterLinesMakeTheFreeTdsConnectionString) {
    // The keys come out in a fixed order, not in that of the lines. Names are translated, such as
    // ApplicationName to APP and Encrypt=Yes to Encryption=require, and a line with an unknown
    // name, Frobnicate, is left out.
    EXPECT_EQ(odbc::ConnectionString(Definition("MSSQL", {"Server=db.example", "Port=1433", "User_Name=ann", "Password=pw",
                                                          "ApplicationName=Till", "Encrypt=Yes", "Frobnicate=1"})),
              "DRIVER=FreeTDS;SERVER=db.example;PORT=1433;DATABASE=shop;UID=ann;PWD=pw;APP=Till;Encryption=require;"
              "ClientCharset=UTF-8;");
    // OSAuthent=Yes asks for a trusted connection, and the user name given beside it is dropped.
    EXPECT_EQ(odbc::ConnectionString(Definition("MSSQL", {"Server=db\\sales", "UserName=ann", "OSAuthent=Yes"})),
              "DRIVER=FreeTDS;SERVER=db\\sales;DATABASE=shop;Trusted_Connection=Yes;ClientCharset=UTF-8;");
    // Without a LoginTimeout line the result is 15.
    EXPECT_EQ(odbc::LoginTimeout(Definition("MSSQL", {})), 15u);
    EXPECT_EQ(odbc::LoginTimeout(Definition("MSSQL", {"LoginTimeout=3"})), 3u);
}

// A value with a semicolon, a closing brace or a leading space is put in braces, with its closing
// braces doubled: " x}y" becomes "{ x}}y}".
TEST(MssqlOptions, ValuesCannotAddKeysOfTheirOwn) {
    // A password ending the value early would otherwise set another key.
    EXPECT_EQ(odbc::ConnectionString(Definition("MSSQL", {"Password=a;DRIVER=/tmp/evil.so", "User_Name= x}y"})),
              "DRIVER=FreeTDS;DATABASE=shop;UID={ x}}y};PWD={a;DRIVER=/tmp/evil.so};ClientCharset=UTF-8;");
    // An empty database name is refused instead of being left out, and a timeout that is no number
    // throws instead of falling back to 15.
    TConnectionDefinition noDatabase = Definition("MSSQL", {});
    noDatabase.Database.clear();
    EXPECT_THROW(odbc::ConnectionString(noDatabase), TDbError);
    EXPECT_THROW(odbc::LoginTimeout(Definition("MSSQL", {"LoginTimeout=-"})), TDbError);
}

TEST(MssqlTypes, OdbcTypesGiveTheirCodes) {
    // The flag matters for the same ODBC type: SQL_INTEGER gives 3, but 14 when the column counts
    // up by itself.
    const struct {
        int Type;
        bool AutoIncrement;
        int Code;
    } cases[] = {{SQL_BIT, false, 5},       {SQL_TINYINT, false, 44},  {SQL_SMALLINT, false, 2}, {SQL_INTEGER, false, 3},
                 {SQL_INTEGER, true, 14},   {SQL_BIGINT, false, 25},   {SQL_DECIMAL, false, 6},  {SQL_DOUBLE, false, 6},
                 {SQL_TYPE_DATE, false, 9}, {SQL_TYPE_TIME, false, 10}, {-154, false, 10},       {SQL_TYPE_TIMESTAMP, false, 11},
                 {SQL_VARBINARY, false, 15}, {SQL_VARCHAR, false, 24}, {SQL_WVARCHAR, false, 24}, {SQL_GUID, false, 24}};
    for (const auto& c : cases) EXPECT_EQ(odbc::FieldTypeOf(c.Type, c.AutoIncrement), c.Code) << c.Type;
}

// Quotes as SQL Server does, for the statements the driver writes.
class TBracketSession final : public IDbSession {
public:
    // This session serves to build SQL text, not to run it: the methods that would reach a
    // database return empty results, and this one a null cursor.
    std::unique_ptr<IDbCursor> OpenCursor(const std::string&, const TDbRow&) override { return nullptr; }
    std::int64_t Execute(const std::string&, const TDbRow&) override { return 0; }
    std::string QuoteIdentifier(std::string_view name) const override { return "[" + std::string(name) + "]"; }
    // ODBC binds parameters by their order, so the position is not used.
    std::string Placeholder(std::size_t) const override { return "?"; }
    std::vector<std::string> PrimaryKeyColumns(const std::string&) override { return {}; }
    TDbRow InsertRow(const std::string&, const std::vector<std::string>&, const TDbRow&,
                     const std::vector<std::string>&) override {
        return {};
    }
};

TEST(MssqlInsert, GeneratedKeysComeBackThroughOutputInserted) {
    const TBracketSession session;
    // The flag chooses the dialect: true puts OUTPUT between the columns and VALUES, false ends
    // the statement with RETURNING.
    EXPECT_EQ(odbc::InsertReturning(session, true, "item", {"name", "price"}, {"id"}),
              "INSERT INTO [item] ([name], [price]) OUTPUT INSERTED.[id] VALUES (?, ?)");
    // With no columns to set, the empty lists give way to DEFAULT VALUES, and OUTPUT still stands
    // before it.
    EXPECT_EQ(odbc::InsertReturning(session, true, "item", {}, {"id"}), "INSERT INTO [item] OUTPUT INSERTED.[id] DEFAULT VALUES");
    EXPECT_EQ(odbc::InsertReturning(session, false, "item", {"name"}, {"id"}), "INSERT INTO [item] ([name]) VALUES (?) RETURNING [id]");
}

}  // namespace
}  // namespace corvane::services::database
