/*
 * Runs the SQLite driver against real database files, partly through TDbQuery and its connection
 * and partly through sessions from ConnectSession. The fixture writes a new file with three tables
 * for each test; Query then points the one query at the one connection and returns it open, ready
 * for editing. Writes are checked through test::SqliteFile, which opens the same file separately,
 * so a change counts only once it has reached the file and not just the query's own rows. Tests
 * that need other connection parameters pass their own.
 */
#include "services/database/DbConnection.h"
#include "services/database/DbQuery.h"
#include "services/database/drivers/sqlite/SqliteDriver.h"
#include "support/SqliteFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace corvane::services::database {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// INTEGER has two codes, 14 when the column auto-increments and 25 when it does not. Lower-case
// names and lengths such as VARCHAR(40) are understood, and a column with no declared type gets
// the code of TEXT, 24.
TEST(SqliteTypes, DeclaredTypesGiveTheirCodes) {
    const struct {
        const char* Declared;
        bool AutoIncrement;
        int Code;
    } cases[] = {
        {"INTEGER", true, 14}, {"INTEGER", false, 25}, {"BIGINT", false, 25},    {"int", false, 25},
        {"REAL", false, 6},    {"FLOAT", false, 6},    {"DOUBLE", false, 6},     {"TEXT", false, 24},
        {"VARCHAR(40)", false, 24}, {"CHARACTER(2)", false, 24}, {"BOOLEAN", false, 5}, {"DATE", false, 9},
        {"TIME", false, 10},   {"DATETIME", false, 11}, {"TIMESTAMP", false, 11}, {"BLOB", false, 15},
        {"", false, 24},
    };
    for (const auto& c : cases) EXPECT_EQ(sqlite::FieldTypeOf(c.Declared, c.AutoIncrement), c.Code) << c.Declared;
}

class SqliteDriverTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep apart the directories of test programs running side by
        // side. An earlier run may have had the same id, so old content is removed first: CREATE
        // TABLE would fail on a file that already has the tables.
        dir = std::filesystem::temp_directory_path() /
              ("corvane-sqlite-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "t.db").string();
        // The three tables differ in their keys: item has one auto-increment column, pair a key of
        // two columns, loose none. The temporary SqliteFile is destroyed at the end of this
        // statement, before the driver opens the file.
        test::SqliteFile(path).Exec(R"(
            CREATE TABLE item (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Price REAL, Added DATETIME, At TIME);
            INSERT INTO item (Name, Price, Added, At) VALUES ('pen', 1.5, '2024-02-29 13:14:15', '07:08');
            CREATE TABLE pair (A INTEGER, B TEXT, Note TEXT, PRIMARY KEY (A, B));
            INSERT INTO pair VALUES (1, 'x', 'one');
            CREATE TABLE loose (V TEXT);
            INSERT INTO loose VALUES ('a');)");
    }
    // Runs before the fixture's members are destroyed, so the query may still have the file open;
    // POSIX systems allow an open file to be removed.
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Each call builds a whole new definition, so parameters from an earlier call are not carried
    // over. Query passes none and thereby gives the connection an empty list.
    TDbConnection& Connection(std::vector<std::string> params = {}) {
        TConnectionDefinition definition;
        definition.DriverID = "SQLite";
        definition.Database = path;
        definition.Params = std::move(params);
        connection.SetDefinition(definition);
        return connection;
    }

    // The one query is shared by the whole test, so a further call replaces its statement.
    TDbQuery& Query(const std::string& sql) {
        query.SetConnection(&Connection());
        query.SetSQL(sql);
        query.Open();
        return query;
    }

    std::filesystem::path dir;
    std::string path;
    TDbConnection connection{1};
    // Declared after connection so that it is destroyed first, while the connection it points to
    // still exists.
    TDbQuery query;
};

TEST_F(SqliteDriverTest, MetadataComesFromTheEngine) {
    const auto& fields = Query("SELECT i.ID AS Ident, Name, Price * 2 AS Twice, Added, At FROM item i").Fields();
    ASSERT_EQ(fields.size(), 5u);
    // The alias changes only Name; the field still leads back to item.ID.
    EXPECT_EQ(fields[0].Name, "Ident");
    EXPECT_EQ(fields[0].BaseTable, "item");
    EXPECT_EQ(fields[0].BaseColumn, "ID");
    EXPECT_TRUE(fields[0].InPrimaryKey);
    EXPECT_TRUE(fields[0].AutoIncrement);
    EXPECT_EQ(fields[0].FieldType, ftAutoInc);
    // Price * 2 belongs to no column, so there is no base table; the type rests on the first row,
    // where 1.5 * 2 gives 3.0.
    EXPECT_EQ(fields[2].BaseTable, "");
    EXPECT_EQ(fields[2].FieldType, ftFloat);  // from its first value
    EXPECT_EQ(fields[3].FieldType, ftDateTime);
    EXPECT_EQ(std::get<TDbDateTime>(query.Value(3)).Value, json::EncodeDateTime({2024, 2, 29, 13, 14, 15, 0}));
    // A TIME value has no date, so 07:08 comes back on 30 December 1899, with the missing seconds
    // as 0.
    EXPECT_EQ(std::get<TDbDateTime>(query.Value(4)).Value, json::EncodeDateTime({1899, 12, 30, 7, 8, 0, 0}));
}

// Field 0 is B and field 1 is A, the reverse of the table's order. Both rows have A = 1, so a
// write that matched on A alone would hit the two of them. From (1, x, one) the test adds (1, y,
// two), changes the note of x to uno and deletes y, which leaves 1|x|uno.
TEST_F(SqliteDriverTest, WritesGoToTheBaseTableByCompositeKey) {
    Query("SELECT B, A, Note FROM pair");
    query.Insert();
    query.SetValue(0, std::string("y"));
    query.SetValue(1, std::int64_t{1});
    query.SetValue(2, std::string("two"));
    query.Post();
    // The lower-case b finds column B: names are matched without regard to case.
    ASSERT_TRUE(query.Locate("b", "x"));
    query.Edit();
    query.SetValue(2, std::string("uno"));
    query.Post();
    ASSERT_TRUE(query.Locate("B", "y"));
    query.Delete();
    EXPECT_THAT(test::SqliteFile(path).Rows("SELECT * FROM pair"), ElementsAre("1|x|uno"));
}

// The row pen already took ID 1, so the row posted without an ID gets 2, and Post puts that into
// field 0.
TEST_F(SqliteDriverTest, AutoIncrementIsReadBack) {
    Query("SELECT ID, Name FROM item");
    query.Insert();
    query.SetValue(1, std::string("ink"));
    query.Post();
    EXPECT_EQ(query.Value(0), TDbValue{std::int64_t{2}});
    // The new row can be changed at once, by the key it was given.
    query.Edit();
    query.SetValue(1, std::string("ink, blue"));
    query.Post();
    EXPECT_THAT(test::SqliteFile(path).Rows("SELECT ID, Name FROM item"), ElementsAre("1|pen", "2|ink, blue"));
}

// Edit and SetValue are accepted; the refusal comes from Post. In the second case both key columns
// of pair are left out, and the message names A, the first of them.
TEST_F(SqliteDriverTest, RowsThatCannotBeWrittenByKeyAreRefused) {
    const struct {
        const char* Sql;
        const char* Error;
    } cases[] = {
        {"SELECT V FROM loose", "Table loose has no primary key"},
        {"SELECT Note FROM pair", "it does not read the key column A of table pair"},
        {"SELECT count(*) AS n FROM item", "none of its columns is a table column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        Query(c.Sql);
        query.Edit();
        query.SetValue(0, std::string("z"));
        try {
            query.Post();
            ADD_FAILURE() << "no error";
        } catch (const TDbError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.Error));
        }
        query.Close();
    }
}

// A doubled quote inside a quoted SQL name stands for one quote, so the table is called we"ird.
// The column name and the value both contain a DROP TABLE, and the count of 1 at the end shows
// that item still exists.
TEST_F(SqliteDriverTest, NamesFromThePageAreQuotedNeverSpliced) {
    test::SqliteFile(path).Exec(R"(CREATE TABLE "we""ird" ("k""ey" INTEGER PRIMARY KEY, "v; DROP TABLE item" TEXT))");
    Query(R"(SELECT * FROM "we""ird")");
    query.Insert();
    // The key is left unset; SQLite numbers an INTEGER PRIMARY KEY itself, starting with 1 in an
    // empty table.
    query.SetValue(query.FieldIndex("v; DROP TABLE item"), std::string("'); DROP TABLE item; --"));
    query.Post();
    test::SqliteFile file(path);
    EXPECT_THAT(file.Rows(R"(SELECT * FROM "we""ird")"), ElementsAre("1|'); DROP TABLE item; --"));
    EXPECT_THAT(file.Rows("SELECT count(*) FROM item"), ElementsAre("1"));
}

TEST_F(SqliteDriverTest, OpenModes) {
    const std::string missing = (dir / "new.db").string();
    TConnectionDefinition definition;
    definition.DriverID = "SQLite";
    definition.Database = missing;
    // Both explicit modes refuse a missing file and must not leave one behind. Without OpenMode,
    // further down, the file is created.
    definition.Params = {"OpenMode=ReadWrite"};
    EXPECT_THROW(ConnectSession(definition), TDbError);
    definition.Params = {"OpenMode=ReadOnly"};
    EXPECT_THROW(ConnectSession(definition), TDbError);
    EXPECT_FALSE(std::filesystem::exists(missing));
    definition.Params = {"GUID=abc", "QueryText=SELECT 1"};  // unknown lines are ignored
    EXPECT_NO_THROW(ConnectSession(definition));
    EXPECT_TRUE(std::filesystem::exists(missing));

    definition.Database = path;
    // Asking for WAL on a read-only connection does not stop it from opening. Execute answers 0
    // for a SELECT.
    definition.Params = {"OpenMode=ReadOnly", "JournalMode=WAL"};
    auto session = ConnectSession(definition);
    EXPECT_THROW(session->Execute("DELETE FROM item", {}), TDbError);
    EXPECT_EQ(session->Execute("SELECT * FROM item", {}), 0);
    definition.Params = {"JournalMode=Sideways"};
    EXPECT_THROW(ConnectSession(definition), TDbError);
    definition.Params = {"CacheSize=1; DROP TABLE item"};
    EXPECT_THROW(ConnectSession(definition), TDbError);
    EXPECT_THAT(test::SqliteFile(path).Rows("SELECT count(*) FROM item"), ElementsAre("1"));
}

TEST_F(SqliteDriverTest, PragmaParametersAreHonoured) {
    TConnectionDefinition definition;
    definition.DriverID = "SQLite";
    definition.Database = path;
    definition.Params = {"JournalMode=WAL", "ForeignKeys=On"};
    auto session = ConnectSession(definition);
    // Read on the same session, because SQLite keeps foreign_keys per connection. It reports the
    // journal mode in lower case.
    auto cursor = session->OpenCursor("SELECT * FROM pragma_journal_mode, pragma_foreign_keys", {});
    TDbRow row;
    ASSERT_TRUE(cursor->Fetch(row));
    EXPECT_EQ(row[0], TDbValue{std::string("wal")});
    EXPECT_EQ(row[1], TDbValue{std::int64_t{1}});
}

TEST_F(SqliteDriverTest, ALockHeldByAnotherProcessFailsWithTheEnginesText) {
    // The pipes keep the two processes in step: the child writes to ready once it has asked for
    // the lock, then holds on until a byte arrives on release.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves by _exit, which skips the exit handlers and destructors of the test
        // program it was forked from.
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    query.SetConnection(&Connection({"BusyTimeout=50"}));
    query.SetSQL("SELECT * FROM item");
    try {
        query.Open();
        ADD_FAILURE() << "no error";
    } catch (const TDbError& error) {
        EXPECT_THAT(error.what(), HasSubstr("database is locked"));
    }
    (void)!::write(release[1], &byte, 1);
    ::waitpid(child, nullptr, 0);
    // The child has ended and its lock with it; the same query opens now, so the failed attempt
    // left it usable.
    query.Open();
    EXPECT_TRUE(query.Active());
}

// Query already connects, so the Open after it fires nothing, and neither does the second Close.
// The handlers refer to a local vector while the connection outlives the test body, so it must be
// closed before the body ends.
TEST_F(SqliteDriverTest, ConnectionEventsOncePerChange) {
    std::vector<std::string> events;
    connection.OnBeforeConnect = [&](TDbConnection&) { events.push_back("before connect"); };
    connection.OnAfterConnect = [&](TDbConnection&) { events.push_back("after connect"); };
    connection.OnBeforeDisconnect = [&](TDbConnection&) { events.push_back("before disconnect"); };
    connection.OnAfterDisconnect = [&](TDbConnection&) { events.push_back("after disconnect"); };
    Query("SELECT * FROM item");
    connection.Open();
    connection.Close();
    connection.Close();
    EXPECT_FALSE(query.Active());
    EXPECT_THAT(events, ElementsAre("before connect", "after connect", "before disconnect", "after disconnect"));
}

}  // namespace
}  // namespace corvane::services::database
