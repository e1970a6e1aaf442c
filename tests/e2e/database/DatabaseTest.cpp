// SQL from real pages: a script project runs statements, a framework project
// works on a dataset; the test then reads the file itself.

#include "e2e/services/ServiceTest.h"
#include "json/Writer.h"
#include "support/SqliteFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane::e2e {
namespace {

using testing::ElementsAre;

// Page and test share one database file: the page gets its path as params.database, and the test
// opens the same path with SqliteFile to see what was really stored.
class TDatabaseTest : public TServiceTest {
protected:
    void SetUp() override {
        TServiceTest::SetUp();
        database = (WorkDir() / "app.db").string();
        SetParam("database", json::Value::String(database));
    }
    std::string database;
};

// The page collects events, results and the error first and reports them at the end, so one run
// covers connecting, writing, reading and a failing statement.
TEST_F(TDatabaseTest, ScriptProjectRunsStatements) {
    WritePageTest(R"js(
  const events = [];
  Corvane.on(M.NM_DB_DRIVER_BEFORE_CONNECT, (e) => events.push("83:" + e.GUID));
  Corvane.db.onConnect((e) => events.push("81:" + e.GUID));
  const c = await Corvane.db.connect({ DBDriverGUID: "main", DriverID: "SQLite", DataBase: params.database }, answerWithin);
  await Corvane.db.exec(c, "CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT, size REAL, big INTEGER)", answerWithin);
  const inserted = await Corvane.db.exec(c, "INSERT INTO notes (text, size, big) VALUES ('Grüße', 2.5, 5000000000), ('x', 0.000001, 1)", answerWithin);
  const selected = await Corvane.db.exec(c, "select text, size, big from notes order by id", answerWithin);
  let error = "";
  try {
    await Corvane.db.exec(c, "SELECT * FROM nowhere", answerWithin);
  } catch (e) {
    error = e.message;
  }
  await report("events", events);
  await report("inserted", inserted.RowsAffected);
  await report("rows", selected.Rows);
  await report("error", error);
)js");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    // 83 has to come before 81, and both carry the DBDriverGUID that the page chose.
    EXPECT_EQ(json::WriteAscii(run.Result("events")), R"(["83:main","81:main"])") << run.Describe();
    EXPECT_EQ(json::WriteAscii(run.Result("inserted")), "2") << run.Describe();
    // WriteAscii escapes the umlaut and the sharp s. 5000000000 does not fit in 32 bits and
    // 0.000001 must keep its plain decimal form, so both show whether numbers pass unchanged.
    EXPECT_EQ(json::WriteAscii(run.Result("rows")),
              R"([{"text":"Gr\u00fc\u00dfe","size":2.5,"big":5000000000},{"text":"x","size":0.000001,"big":1}])")
        << run.Describe();
    // The database's own message reaches the page as the message of the exception, with nothing
    // added.
    EXPECT_EQ(run.Result("error"), json::Value::String("no such table: nowhere")) << run.Describe();
    // Read past the host: the ids 1 and 2 were given by the table, and the small number appears in
    // SQLite's own text form.
    EXPECT_THAT(test::SqliteFile(database).Rows("SELECT id, text, size, big FROM notes"),
                ElementsAre("1|Grüße|2.5|5000000000", "2|x|1.0e-06|1"));
}

TEST_F(TDatabaseTest, FrameworkProjectWorksOnADataset) {
    // Filled before the host starts: Ann gets ID 1 and Bob ID 2, the latter with a null date that
    // the row check below depends on.
    test::SqliteFile(database).Exec(R"(
        CREATE TABLE people (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Born DATE);
        INSERT INTO people (Name, Born) VALUES ('Ann', '2023-05-06'), ('Bob', NULL);)");
    // Traced through: Cy is inserted as ID 3, Bob becomes Bobby, and ID 1 is removed. The change
    // to "someday" must then fail and leave row 2 as it was, so rows 2 and 3 remain.
    WritePageTest(R"js(
  const settings = { DataBase: params.database, DBDriverGUID: "c" };
  await Corvane.db.open("people", "SQLite", "SELECT * FROM people", settings, answerWithin);
  const ids = await Corvane.db.insert("people", { Name: "Cy", Born: "2001-02-03T00:00:00.000Z" }, "ID", { returnAutoInc: true, ...answerWithin });
  await Corvane.db.modify("people", { Name: "Bobby" }, "Name", "Bob", answerWithin);
  await Corvane.db.remove("people", "ID", 1, answerWithin);
  let error = "";
  try {
    await Corvane.db.modify("people", { Born: "someday" }, "ID", 2, answerWithin);
  } catch (e) {
    error = e.message;
  }
  const rows = await Corvane.db.rows("people", undefined, answerWithin);
  const fields = await Corvane.db.fields("people", answerWithin);
  Corvane.db.close("people");
  await report("ids", ids);
  await report("rows", rows);
  await report("fields", fields.map((f) => f.FieldName + ":" + f.FieldType));
  await report("error", error);
)js");
    // The same page as a framework project, called back through its module table.
    WriteAppFile("Zyl.Web.Corvane.Resource.json", R"({"MainForm": "main.json", "ProjectHTML": "index.html",
        "DebugMode": "", "AppLanguage": "EN", "IsTypescriptOrJavascript": false, "PackagerVersion": "1.0.0"})");
    const TAppRun run = RunUntilFinished();
    ASSERT_TRUE(run.Finished) << run.Describe();
    // The new key comes back under the name of its column, and as text, not as a number.
    EXPECT_EQ(json::WriteAscii(run.Result("ids")), R"({"ID":"3"})") << run.Describe();
    // Bobby's null date reaches the page as 1899-12-30, while the last check shows that the file
    // still holds null.
    EXPECT_EQ(json::WriteAscii(run.Result("rows")),
              R"([{"ID":"2","Name":"Bobby","Born":"1899-12-30T00:00:00.000Z"},)"
              R"({"ID":"3","Name":"Cy","Born":"2001-02-03T00:00:00.000Z"}])")
        << run.Describe();
    EXPECT_EQ(json::WriteAscii(run.Result("fields")), R"(["ID:14","Name:24","Born:9"])") << run.Describe();
    // The message quotes the value and counts positions from 1: the "s" of "someday" stands where
    // the year should begin.
    EXPECT_EQ(run.Result("error"), json::Value::String("\"someday\" is not a date-time: a non-digit in the year at position 1"))
        << run.Describe();
    // Cy's date was sent with a time and a zone but is stored as the bare date.
    EXPECT_THAT(test::SqliteFile(database).Rows("SELECT ID, Name, Born FROM people"),
                ElementsAre("2|Bobby|<null>", "3|Cy|2001-02-03"));
}

}  // namespace
}  // namespace corvane::e2e
