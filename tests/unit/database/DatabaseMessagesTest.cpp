/*
 * Plays the page's side of the database messages against real SQLite files and checks both the
 * answers and what reaches the disk. Post hands a message to the connector, whose callback passes
 * it to HandleDatabaseMessage; TakeSent then yields what was sent back since it was last called.
 * Open connections and datasets stand in two registries outside the fixture, which the tests
 * inspect directly and which empty when the connector goes. Framework projects bind datasets to
 * shared connections and read or write rows through them, while script projects send free
 * statements.
 */
#include "support/PageFixture.h"
#include "support/SqliteFile.h"

#include "bridge/Protocol.h"
#include "services/database/DatabaseHandlers.h"
#include "services/database/Registries.h"

#include <gmock/gmock.h>

namespace corvane::test {
namespace {

using services::database::ConnectionRegistry;
using services::database::DatasetRegistry;
using testing::ElementsAre;
using testing::IsEmpty;

// A page whose window passes its database messages on, as host windows do,
// working in a fresh current directory that holds app.db.
class DatabaseFixture : public PageFixture {
protected:
    // The base class has to run first, since the directory and the connector used here are its
    // own. The current directory is changed because the messages name their database by a relative
    // path, "app.db".
    void SetUp() override {
        PageFixture::SetUp();
        FOldDirectory = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        connector->OnMessage = [](bridge::TCorvaneConnector& sender, int id, const json::Value& data) {
            services::database::HandleDatabaseMessage(sender, id, data);
        };
        // Ann has a value in every column, with Savings too large for 32 bits. Bob is null in
        // Born, Height, Savings and Photo, so one read of the table shows how both values and
        // nulls are rendered.
        SqliteFile file(PathOf("app.db"));
        file.Exec(R"(
            CREATE TABLE people (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(40), Born DATE, Height REAL,
                                 Savings INTEGER, Member BOOLEAN, Photo BLOB);
            INSERT INTO people VALUES (1, 'Ann', '2023-05-06', 1.75, 5000000000, 1, x'0001ff');
            INSERT INTO people VALUES (2, 'Bob', NULL, NULL, NULL, 0, NULL);
            CREATE TABLE pets (PetID INTEGER PRIMARY KEY, Owner INTEGER, Kind TEXT);
            INSERT INTO pets VALUES (1, 1, 'cat');)");
    }

    // The connector goes first, so its connections are released while relative paths still mean
    // what they did in the test. The old directory is restored before the base class cleans up, so
    // that this does not happen from inside the test's own directory.
    void TearDown() override {
        connector.reset();
        std::filesystem::current_path(FOldDirectory);
        PageFixture::TearDown();
    }

    // A framework-project binding of dataset `guid` on connection `connection`.
    static std::string Binding(const std::string& guid, const std::string& query, const std::string& more = "",
                               const std::string& connection = "c1", const std::string& database = "app.db") {
        // The arguments are pasted in without JSON escaping, so they must not hold quotes or
        // backslashes. Further keys in `more` must bring their own leading comma, as in
        // `,"Fields":["name"]`.
        return R"({"GUID":")" + guid + R"(","QueryText":")" + query + R"(","DriverID":"SQLite","Settings":{"DataBase":")" +
               database + R"(","DBDriverGUID":")" + connection + R"("})" + more + "}";
    }

    // The GUID in an event is that of the connection, not of the dataset whose binding caused it.
    static std::string Event(int id, const std::string& connection) {
        return Message(id, R"({"GUID":")" + connection + R"("})");
    }

    // The text is escaped here because database errors often quote a word themselves, as in: near
    // "SELEKT": syntax error.
    static std::string Error(int id, const std::string& text, const std::string& guid) {
        return Message(id, R"({"Error":)" + Quote(text) + R"(,"GUID":")" + guid + R"("})");
    }

    // Binds `guid` on c1 and forgets what that sent.
    void Bind(const std::string& guid, const std::string& query = "SELECT * FROM people") {
        Post(bridge::NM_DB_CONNECT, Binding(guid, query));
        // Looks at the last message alone, because the first binding on a connection sends events
        // 83 and 81 before its answer. A failed ASSERT leaves this helper but not the test that
        // called it.
        ASSERT_EQ(TakeSent().back(), Message(52, R"({"Message":"","GUID":")" + guid + R"("})"));
    }

    // Gives 0 for a connection that is not registered. The count is of datasets bound and later
    // query changes, less releases, as the tests below show.
    std::int32_t Counter(const std::string& connection) {
        const auto position = services::database::FindConnection(connection);
        return position ? ConnectionRegistry()[*position].Counter : 0;
    }

    // Makes a new object at each call, apart from the connection the handler holds, so a test
    // reads the file's content and not the dataset's view of it.
    SqliteFile File() { return SqliteFile(PathOf("app.db")); }

    // The current directory belongs to the whole process, so it would carry over into later tests
    // if it were not put back.
    std::filesystem::path FOldDirectory;
};

// ---- 52, 81-84: binding, events

TEST_F(DatabaseFixture, FirstBindingConnectsWithEventsThenAnswers) {
    Post(52, Binding("ds", "SELECT * FROM people"));
    EXPECT_THAT(TakeSent(), ElementsAre(Event(83, "c1"), Event(81, "c1"), Message(52, R"({"Message":"","GUID":"ds"})")));
    // The second dataset names the same connection c1, which is already open, so there are no
    // events, just the answer.
    Post(52, Binding("ds2", "SELECT * FROM pets"));
    EXPECT_THAT(TakeSent(), ElementsAre(Message(52, R"({"Message":"","GUID":"ds2"})")));
}

TEST_F(DatabaseFixture, SameQueryTextRefreshesAndKeepsTheCounter) {
    Bind("ds");
    // Written behind the handler's back: the dataset can show Cy only if the second binding really
    // reads the table again.
    File().Exec("INSERT INTO people (NAME) VALUES ('Cy')");
    Bind("ds");
    EXPECT_EQ(Counter("c1"), 1);
    Post(53, R"({"GUID":"ds","Fields":["NAME"]})");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(54, R"({"GUID":"ds","Rows":[{"NAME":"Ann"},{"NAME":"Bob"},{"NAME":"Cy"}]})")));

    // A new query text under the same GUID replaces the rows and raises the counter from 1 to 2,
    // although there is still one dataset.
    Bind("ds", "SELECT NAME FROM people WHERE ID = 2");
    EXPECT_EQ(Counter("c1"), 2);
    // With no "Fields" the answer holds every column of the query, which here is NAME alone.
    Post(53, R"({"GUID":"ds"})");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(54, R"({"GUID":"ds","Rows":[{"NAME":"Bob"}]})")));
}

TEST_F(DatabaseFixture, SharedConnectionGoesWithItsLastDataset) {
    Bind("a");
    Bind("b", "SELECT * FROM pets");
    ASSERT_EQ(ConnectionRegistry().size(), 1u);
    // The tail of a message whose start, up to the dataset's GUID, is added at each use; hence the
    // leading comma and the two closing braces.
    const std::string release = R"(,"Settings":{"DataBase":"app.db","DBDriverGUID":"c1"}})";
    // Two datasets on c1 make the counter 2. Releasing "a" takes it to 1 and leaves "b"
    // registered; releasing "b" brings it to 0, and the connection's own entry goes too.
    Post(62, R"({"GUID":"a")" + release);
    EXPECT_EQ(Counter("c1"), 1);
    EXPECT_EQ(DatasetRegistry().size(), 1u);
    Post(62, R"({"GUID":"b")" + release);
    EXPECT_THAT(ConnectionRegistry(), IsEmpty());
    EXPECT_THAT(DatasetRegistry(), IsEmpty());
    // Its entry went first, so closing it told nobody.
    EXPECT_THAT(TakeSent(), IsEmpty());
}

TEST_F(DatabaseFixture, ClosingTheWindowReleasesItsEntriesSilently) {
    Bind("ds");
    // No release message comes before this, so the connector's end alone has to clear both
    // registries. TearDown resets it again, which does nothing to an empty pointer.
    connector.reset();
    EXPECT_THAT(ConnectionRegistry(), IsEmpty());
    EXPECT_THAT(DatasetRegistry(), IsEmpty());
}

// A path starting with "./" is made absolute against the current directory and its dots are
// folded, so "./data/../data/./app.db" ends as the test directory plus "data/app.db". A path
// without that start stays as it is, though it opens the same file.
TEST_F(DatabaseFixture, RelativeDatabasePathsInFrameworkProjects) {
    std::filesystem::create_directories(dir / "data");
    SqliteFile(PathOf("data/app.db")).Exec("CREATE TABLE t (x INTEGER)");
    const struct {
        const char* Database;
        std::string Expected;
    } cases[] = {{"./data/app.db", (dir / "data/app.db").string()},
                 {"./data/../data/./app.db", (dir / "data/app.db").string()},
                 {"data/app.db", "data/app.db"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Database);
        // The path serves as the dataset's and the connection's GUID as well, so each case opens a
        // connection of its own and does not meet the definition of the case before.
        Post(52, Binding(c.Database, "SELECT * FROM t", "", c.Database, c.Database));
        const auto position = services::database::FindConnection(c.Database);
        ASSERT_TRUE(position);
        EXPECT_EQ(ConnectionRegistry()[*position].FDConnection->Definition().Database, c.Expected);
    }
}

TEST_F(DatabaseFixture, ScriptProjectsPassTheDatabaseUnchanged) {
    connector->SetIsTypescript(true);
    // The settings lie at the top level here, not under "Settings". The driver, database and
    // connection keys are taken out, while "GUID" and "Port" go on as parameter lines.
    Post(52, R"({"GUID":"x","DBDriverGUID":"c","DriverID":"SQLite","DataBase":"./app.db","Port":1})");
    EXPECT_THAT(TakeSent(), ElementsAre(Event(83, "c"), Event(81, "c"), Message(52, R"({"Message":"","GUID":"x"})")));
    const auto& definition = ConnectionRegistry().at(0).FDConnection->Definition();
    EXPECT_EQ(definition.Database, "./app.db");
    EXPECT_THAT(definition.Params, ElementsAre("GUID=x", "Port=1"));
    // Script projects bind no dataset.
    EXPECT_THAT(DatasetRegistry(), IsEmpty());
}

// The cases fail at different stages: converting a setting, finding the driver, parsing the SQL
// and looking up a table. In "d5" the missing file is no error by itself, since SQLite creates an
// empty database when no open mode forbids it; the query then finds no table.
TEST_F(DatabaseFixture, ConnectFailuresAnswer61WithTheText) {
    const struct {
        const char* Guid;
        std::string Data;
        std::string Error;
    } cases[] = {
        {"d2", R"({"GUID":"d2","QueryText":"SELECT 1","DriverID":"SQLite","Settings":{"DataBase":"app.db","LoginPrompt":"maybe"}})",
         "'maybe' is not a valid boolean value"},
        {"d3", R"({"GUID":"d3","QueryText":"SELECT 1","DriverID":"Oracle","Settings":{"DataBase":"app.db","DBDriverGUID":"c3"}})",
         "Unknown database driver \"Oracle\"; this host serves: SQLite, PG, MySQL, FB, IB, IBLite, MSSQL."},
        {"d4", Binding("d4", "SELEKT * FROM people", "", "c4"), "near \"SELEKT\": syntax error"},
        {"d5", Binding("d5", "SELECT * FROM people", "", "c5", "missing.db"), "no such table: people"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Data);
        Post(52, c.Data);
        // The bad query of "d4" is noticed only once its connection is open, so events may come
        // before the error and just the last message is compared. It carries the dataset's GUID,
        // not the connection's.
        EXPECT_EQ(TakeSent().back(), Error(61, c.Error, c.Guid));
    }
}

// The four messages have, in turn, the driver MsAcc, no driver, no database and no query text.
// Each gets the same empty message as a successful binding but no events, whereas an unknown
// driver such as "Oracle" gets error 61.
TEST_F(DatabaseFixture, MissingKeysOrMsAccDoNothingButStillAnswer) {
    for (const std::string data : {R"({"GUID":"d","QueryText":"SELECT 1","DriverID":"MsAcc","Settings":{"DataBase":"app.db"}})",
                                   R"({"GUID":"d","QueryText":"SELECT 1","Settings":{"DataBase":"app.db"}})",
                                   R"({"GUID":"d","QueryText":"SELECT 1","DriverID":"SQLite","Settings":{}})",
                                   R"({"GUID":"d","DriverID":"SQLite","Settings":{"DataBase":"app.db"}})"}) {
        SCOPED_TRACE(data);
        Post(52, data);
        EXPECT_THAT(TakeSent(), ElementsAre(Message(52, R"({"Message":"","GUID":"d"})")));
    }
    EXPECT_THAT(ConnectionRegistry(), IsEmpty());
    EXPECT_THAT(DatasetRegistry(), IsEmpty());
}

// ---- 53, 55: rows and fields

TEST_F(DatabaseFixture, RowsInTextForm) {
    Bind("ds");
    // Every value goes out as text. A null is rendered by its column's type: Born becomes day
    // zero, 1899-12-30, Height "0", Member would be a Boolean word, but Savings and Photo become
    // empty. The blob is Base64, so the bytes 00 01 ff give "AAH/".
    Post(53, R"({"GUID":"ds"})");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(54, R"({"GUID":"ds","Rows":[)"
        R"({"ID":"1","NAME":"Ann","Born":"2023-05-06T00:00:00.000Z","Height":"1.75","Savings":"5000000000","Member":"True","Photo":"AAH/"},)"
        R"({"ID":"2","NAME":"Bob","Born":"1899-12-30T00:00:00.000Z","Height":"0","Savings":"","Member":"False","Photo":""}]})")));
}

TEST_F(DatabaseFixture, ChosenFieldsKeepThePagesSpelling) {
    // Nothing is bound yet: a row request that carries a full binding opens the connection and the
    // dataset itself. The events come first, so the last message is checked, and a query without
    // rows answers with an empty array.
    Post(53, Binding("ds", "SELECT * FROM people WHERE 0", R"(,"Fields":["name"])"));
    EXPECT_THAT(TakeSent().back(), Message(54, R"({"GUID":"ds","Rows":[]})"));
    Bind("ds");
    // Columns are found regardless of case, but the answer uses the request's spelling and order:
    // "name" before "id", though the table has ID and NAME.
    Post(53, R"({"GUID":"ds","Fields":["name","id"]})");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(54, R"({"GUID":"ds","Rows":[{"name":"Ann","id":"1"},{"name":"Bob","id":"2"}]})")));
}

TEST_F(DatabaseFixture, RowsOfAnUnknownColumnOrClosedDatasetAreNotAnswered) {
    Bind("ds");
    // An unknown column brings silence, not error 61, so the page gets no sign of it.
    Post(53, R"({"GUID":"ds","Fields":["nope"]})");
    EXPECT_THAT(TakeSent(), IsEmpty());
    // "Row":false closes the dataset but keeps its entry; "Row":true below opens it again without
    // a new binding.
    Post(63, R"({"GUID":"ds","Row":false})");
    Post(53, R"({"GUID":"ds"})");
    EXPECT_THAT(TakeSent(), IsEmpty());
    Post(63, R"({"GUID":"ds","Row":true})");
    Post(53, R"({"GUID":"ds","Fields":["ID"]})");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(54, R"({"GUID":"ds","Rows":[{"ID":"1"},{"ID":"2"}]})")));
}

TEST_F(DatabaseFixture, FieldsWithTheirTypeCodes) {
    Bind("ds");
    Post(55, R"({"GUID":"ds"})");
    // The list is itself JSON text inside the "Message" string, so Quote escapes it a second time
    // below. ID and Savings are both declared INTEGER, yet the auto-increment key gets 14 and the
    // plain column 25.
    const std::string fields =
        R"({"Fields":[{"FieldName":"ID","FieldType":"14"},{"FieldName":"NAME","FieldType":"24"},)"
        R"({"FieldName":"Born","FieldType":"9"},{"FieldName":"Height","FieldType":"6"},)"
        R"({"FieldName":"Savings","FieldType":"25"},{"FieldName":"Member","FieldType":"5"},)"
        R"({"FieldName":"Photo","FieldType":"15"}]})";
    EXPECT_THAT(TakeSent(), ElementsAre(Message(55, R"({"GUID":"ds","Message":)" + Quote(fields) + "}")));
    // Unlike a request for rows, a request for the fields of an unbound dataset is answered with
    // an error.
    Post(55, R"({"GUID":"other"})");
    EXPECT_THAT(TakeSent(), ElementsAre(Error(61, "DB is not connected", "other")));
}

// ---- 57, 58, 59: writing rows

TEST_F(DatabaseFixture, InsertWritesTheRowAndReturnsItsAutoIncrement) {
    Bind("ds");
    // The row leaves out ID, so SQLite assigns the next one, 3, which comes back in message 60
    // under the name given by IndexName. Values may be text or JSON numbers and Booleans; Born
    // keeps just its date, and the Base64 photo is stored as bytes.
    Post(57, R"({"GUID":"ds","IndexName":"ID","Row":{"NAME":"Cy","Born":"2001-02-03T00:00:00.000Z","Height":"1.5","Savings":5000000001,"Member":true,"Photo":"AAH/"},"ReturnAutoInc":true})");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(60, R"({"GUID":"ds","ID":"3"})")));
    EXPECT_THAT(File().Rows("SELECT ID, NAME, Born, Height, Savings, Member, hex(Photo) FROM people WHERE ID = 3"),
                ElementsAre("3|Cy|2001-02-03|1.5|5000000001|1|0001FF"));

    // An insert does not use IndexValue: the row gets ID 4, not 1. With ReturnAutoInc false a
    // successful insert sends nothing.
    Post(57, R"({"GUID":"ds","IndexName":"ID","IndexValue":1,"Row":{"NAME":"Di"},"ReturnAutoInc":false})");
    EXPECT_THAT(TakeSent(), IsEmpty());
    EXPECT_THAT(File().Rows("SELECT ID FROM people WHERE NAME = 'Di'"), ElementsAre("4"));
}

TEST_F(DatabaseFixture, WrittenValuesReadBackTheSame) {
    Bind("ds");
    // Values at the edge of their forms: a letter outside ASCII, a fraction that comes back in
    // exponent form as "1E-6", the smallest 64-bit integer and an empty blob.
    const std::string row = R"({"NAME":"Zoë","Born":"1999-12-31T00:00:00.000Z","Height":"0.000001","Savings":"-9223372036854775808","Member":"false","Photo":""})";
    Post(57, R"({"GUID":"ds","IndexName":"ID","Row":)" + row + "}");
    // A second dataset reads the row by a query of its own, so the result comes from the table and
    // not from what "ds" still holds of the insert.
    Bind("other", "SELECT NAME, Born, Height, Savings, Member, Photo FROM people WHERE ID = 3");
    Post(53, R"({"GUID":"other"})");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(54, R"({"GUID":"other","Rows":[{"NAME":"Zo\u00eb","Born":"1999-12-31T00:00:00.000Z","Height":"1E-6","Savings":"-9223372036854775808","Member":"False","Photo":""}]})")));
}

TEST_F(DatabaseFixture, ModifyAndDeleteByKey) {
    Bind("ds");
    // The key may be a column other than the primary key, and its value may be text for an integer
    // column, as with ID "1" below. Success is silent, and so is a key that matches no row.
    Post(58, R"({"GUID":"ds","IndexName":"NAME","IndexValue":"Bob","Row":{"Height":2,"Born":"1980-01-02T00:00:00.000Z"}})");
    Post(58, R"({"GUID":"ds","IndexName":"NAME","IndexValue":"Nobody","Row":{"Height":3}})");
    Post(59, R"({"GUID":"ds","IndexName":"ID","IndexValue":"1"})");
    Post(59, R"({"GUID":"ds","IndexName":"ID","IndexValue":"99"})");
    EXPECT_THAT(TakeSent(), IsEmpty());
    // Height was sent as the integer 2 and reads "2.0" because the column is REAL.
    EXPECT_THAT(File().Rows("SELECT ID, NAME, Born, Height FROM people"), ElementsAre("2|Bob|1980-01-02|2.0"));
}

// In the first three cases the host refuses the value or the field; in the last one SQLite does,
// since ID 1 is already Ann's.
TEST_F(DatabaseFixture, AFailedWriteAnswers61AndLeavesTheRow) {
    Bind("ds");
    const struct {
        std::string Data;
        std::string Error;
    } cases[] = {
        {R"({"GUID":"ds","IndexName":"ID","IndexValue":"2","Row":{"NAME":"Bo","Height":"tall"}})",
         "'tall' is not a valid floating point value for field 'Height'."},
        {R"({"GUID":"ds","IndexName":"ID","IndexValue":"2","Row":{"NAME":"Bo","Shoe":"42"}})", "Field 'Shoe' not found."},
        {R"({"GUID":"ds","IndexName":"ID","IndexValue":"2","Row":{"NAME":{"first":"Bo"}}})",
         "The value of field 'NAME' must be a text, a number or a Boolean."},
        {R"({"GUID":"ds","IndexName":"ID","IndexValue":"2","Row":{"ID":1}})", "UNIQUE constraint failed: people.ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Data);
        Post(58, c.Data);
        EXPECT_THAT(TakeSent(), ElementsAre(Error(61, c.Error, "ds")));
    }
    Post(57, R"({"GUID":"ds","IndexName":"ID","Row":{"NAME":"Eve","Savings":"lots"}})");
    EXPECT_THAT(TakeSent(), ElementsAre(Error(61, "'lots' is not a valid integer value for field 'Savings'.", "ds")));
    // Each of the first three changes also tried to set NAME, and Bob keeps his: one bad field
    // stops the whole row, not just that field.
    EXPECT_THAT(File().Rows("SELECT ID, NAME, Height FROM people"), ElementsAre("1|Ann|1.75", "2|Bob|<null>"));
    // The dataset still shows the rows as they are.
    Post(53, R"({"GUID":"ds","Fields":["NAME"]})");
    EXPECT_THAT(TakeSent(), ElementsAre(Message(54, R"({"GUID":"ds","Rows":[{"NAME":"Ann"},{"NAME":"Bob"}]})")));
}

TEST_F(DatabaseFixture, AJoinRefusesToChangeRows) {
    Bind("j", "SELECT p.ID, p.NAME, t.PetID, t.Kind FROM people p JOIN pets t ON t.Owner = p.ID");
    // Kind belongs to pets alone, but the change is refused because the query reads two tables,
    // whichever column is meant.
    Post(58, R"({"GUID":"j","IndexName":"ID","IndexValue":"1","Row":{"Kind":"dog"}})");
    EXPECT_THAT(TakeSent(), ElementsAre(Error(61, "The rows of this query cannot be changed: it reads from several tables (people, pets).", "j")));
    EXPECT_THAT(File().Rows("SELECT Kind FROM pets"), ElementsAre("cat"));
}

TEST_F(DatabaseFixture, UnknownDatasetIsAnErrorForWrites) {
    for (const int id : {57, 58, 59}) {
        // The empty row leaves nothing to convert, so the missing dataset is the one possible
        // complaint.
        Post(id, R"({"GUID":"nope","IndexName":"ID","IndexValue":"1","Row":{}})");
        EXPECT_THAT(TakeSent(), ElementsAre(Error(61, "There is no dataset \"nope\".", "nope")));
    }
}

// ---- 85: free statements

class ExecSqlTest : public DatabaseFixture {
protected:
    // The script flag is set after the base fixture has made the connector and before any message
    // is posted.
    void SetUp() override {
        DatabaseFixture::SetUp();
        connector->SetIsTypescript(true);
    }
    // The statement is escaped as JSON, so it may hold quotes and line breaks. All statements
    // built here share the connection "s", which is why its events appear with the first of a test
    // only.
    static std::string Exec(const std::string& sql, const std::string& more = "") {
        return R"({"DBDriverGUID":"s","DriverID":"SQLite","DataBase":"app.db","QueryText":)" + Quote(sql) + more + "}";
    }
};

TEST_F(ExecSqlTest, SelectAnswersTypedRows) {
    // Numbers and Booleans keep their JSON types here, unlike the text rows of message 54. A null
    // Savings is 0 instead of an empty text, while null dates and blobs look the same in both.
    Post(85, Exec("SELECT ID, NAME, Born, Height, Savings, Member, Photo FROM people"));
    EXPECT_THAT(TakeSent(), ElementsAre(Event(83, "s"), Event(81, "s"), Message(85, R"({"GUID":"s","Rows":[)"
        R"({"ID":1,"NAME":"Ann","Born":"2023-05-06T00:00:00.000Z","Height":1.75,"Savings":5000000000,"Member":true,"Photo":"AAH/"},)"
        R"({"ID":2,"NAME":"Bob","Born":"1899-12-30T00:00:00.000Z","Height":0,"Savings":0,"Member":false,"Photo":""}],"RowsAffected":0})")));
}

TEST_F(ExecSqlTest, OnlySelectAndOneSpaceIsAQuery) {
    Post(85, Exec("select count(*) AS n from people"));
    EXPECT_THAT(TakeSent().back(), Message(85, R"({"GUID":"s","Rows":[{"n":2}],"RowsAffected":0})"));
    // Letter case does not matter, but the text must begin with "select" and a space. With leading
    // blanks or a line break after the word, the statement still runs without error but is treated
    // as one that returns no rows.
    for (const std::string sql : {"  SELECT * FROM people", "SELECT\n* FROM people"}) {
        Post(85, Exec(sql));
        EXPECT_THAT(TakeSent(), ElementsAre(Message(85, R"({"GUID":"s","Rows":[],"RowsAffected":0})")));
    }
}

TEST_F(ExecSqlTest, StatementsReportRowsAffected) {
    // Counts both rows, Bob's included, whose Height was null before.
    Post(85, Exec("UPDATE people SET Height = 1"));
    EXPECT_THAT(TakeSent().back(), Message(85, R"({"GUID":"s","Rows":[],"RowsAffected":2})"));
}

TEST_F(ExecSqlTest, TransactionsAreThePages) {
    // The three messages work on one connection, so the transaction begun by the first is still
    // open for the third. If each statement were committed on its own, the deletion would stay and
    // the count would be 0.
    Post(85, Exec("BEGIN"));
    Post(85, Exec("DELETE FROM people"));
    Post(85, Exec("ROLLBACK"));
    EXPECT_THAT(File().Rows("SELECT count(*) FROM people"), ElementsAre("2"));
}

TEST_F(ExecSqlTest, FailuresAnswer86) {
    Post(85, Exec("SELECT * FROM nowhere"));
    EXPECT_THAT(TakeSent().back(), Error(86, "no such table: nowhere", "s"));
    // "ReadWrite" opens an existing file but does not create one, so the open itself fails here,
    // where a connection without a mode would get an empty database. The error is 86, with the
    // connection's GUID.
    Post(85, R"({"DBDriverGUID":"m","DriverID":"SQLite","DataBase":"missing.db","OpenMode":"ReadWrite","QueryText":"SELECT 1"})");
    EXPECT_THAT(TakeSent().back(), Error(86, "Cannot open database \"missing.db\": unable to open database file", "m"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
}

TEST_F(ExecSqlTest, UndefinableConnectionsAreNotAnswered) {
    // In turn: the driver MsAcc, no driver and no query text. Message 52 answers such input with
    // an empty message; this one sends nothing, not even error 86.
    Post(85, R"({"DBDriverGUID":"x","DriverID":"MsAcc","DataBase":"app.db","QueryText":"SELECT 1"})");
    Post(85, R"({"DBDriverGUID":"x","DataBase":"app.db","QueryText":"SELECT 1"})");
    Post(85, R"({"DBDriverGUID":"x","DriverID":"SQLite","DataBase":"app.db"})");
    EXPECT_THAT(TakeSent(), IsEmpty());
}

TEST_F(ExecSqlTest, ReadOnlyNeverWrites) {
    // The mode applies to the connection, so it is SQLite that refuses the statement, and the host
    // passes its text on.
    Post(85, Exec("DELETE FROM people", R"(,"OpenMode":"ReadOnly")"));
    EXPECT_THAT(TakeSent().back(), Error(86, "attempt to write a readonly database", "s"));
    EXPECT_THAT(File().Rows("SELECT count(*) FROM people"), ElementsAre("2"));
}

}  // namespace
}  // namespace corvane::test
