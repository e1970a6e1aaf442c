// One behaviour table run against every server engine, each a real server
// the test starts on 127.0.0.1 (support/DbServer.h).
#include "services/database/DbConnection.h"
#include "services/database/DbQuery.h"
#include "support/DbServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::services::database {
namespace {

using testing::HasSubstr;
using testing::Not;

// What differs between the engines is kept here, so that the test bodies read the same for each of
// them.
struct TEngine {
    const char* DriverID;
    const char* Server;  // the key of support/DbServer.h
    // Tables "kinds" (one column per type, then the codes they give), "item"
    // (auto-increment key) and "pair" (composite key).
    std::vector<std::string> Schema;
    // One code per column of "kinds", in column order, since the whole list is compared. PG's uuid
    // column u gives 24, like its varchar and text columns; MySQL's u is a tinyint unsigned and
    // gives 44.
    std::vector<int> KindCodes;
    // 100,000 rows of one integer column "n", 1 to 100,000.
    const char* HundredThousand;
    const char* SyntaxErrorText;  // part of the engine's own message
};

const TEngine Engines[] = {
    {"PG",
     "PG",
     {"DROP TABLE IF EXISTS kinds, item, pair",
      "CREATE TABLE kinds (b boolean, s smallint, i integer, l bigint, f double precision, d numeric(12,2), "
      "dt date, tm time, ts timestamp, tz timestamptz, v varchar(20), t text, y bytea, u uuid)",
      "CREATE TABLE item (id serial PRIMARY KEY, name varchar(40), big bigint, price numeric(12,2), added timestamp, "
      "at time, day date, data bytea, ok boolean)",
      "CREATE TABLE pair (a integer, b varchar(10), note text, PRIMARY KEY (b, a))"},
     {5, 2, 3, 25, 6, 6, 9, 10, 11, 11, 24, 24, 15, 24},
     "SELECT n FROM generate_series(1, 100000) AS g(n)",
     "syntax error at or near"},
    {"MySQL",
     "MySQL",
     {"DROP TABLE IF EXISTS kinds, item, pair",
      "CREATE TABLE kinds (b boolean, s smallint, i integer, l bigint, f double, d decimal(12,2), dt date, tm time, "
      "ts datetime(3), tz timestamp NULL, v varchar(20), t text, y blob, u tinyint unsigned)",
      "CREATE TABLE item (id integer AUTO_INCREMENT PRIMARY KEY, name varchar(40), big bigint, price decimal(12,2), "
      "added datetime(3), at time(3), day date, data blob, ok boolean)",
      "CREATE TABLE pair (a integer, b varchar(10), note text, PRIMARY KEY (b, a))"},
     {5, 2, 3, 25, 6, 6, 9, 10, 11, 11, 24, 24, 15, 44},
     "SELECT seq AS n FROM seq_1_to_100000",
     "You have an error in your SQL syntax"},
};

class ServerDriverTest : public testing::TestWithParam<TEngine> {
protected:
    // The schema's first statement drops the tables, so rows and key counters of an earlier test
    // are gone and ids begin at 1 again.
    void SetUp() override {
        server = &test::TDbServer::Shared(GetParam().Server);
        auto session = ConnectSession(Definition());
        for (const std::string& statement : GetParam().Schema) session->Execute(statement, {});
    }

    TConnectionDefinition Definition(std::vector<std::string> extra = {}) const {
        TConnectionDefinition definition;
        definition.DriverID = GetParam().DriverID;
        definition.Database = test::TDbServer::Database();
        // Lines given first win.
        definition.Params = std::move(extra);
        // The defaults go behind the caller's lines: a Password line in `extra` leaves two in the
        // list, the caller's first. Database is a field of its own and cannot be replaced this
        // way.
        definition.Params.insert(definition.Params.end(),
                                 {"Server=127.0.0.1", "Port=" + std::to_string(server->Port()),
                                  "User_Name=" + test::TDbServer::User(), "Password=" + test::TDbServer::Password(),
                                  "ApplicationName=corvane-tests"});
        return definition;
    }

    // Gives the fixture's one query, reopened: a second call ends the result of the first, so read
    // its fields and rows before that.
    TDbQuery& Query(const std::string& sql) {
        query.Close();
        connection.SetDefinition(Definition());
        query.SetConnection(&connection);
        query.SetSQL(sql);
        query.Open();
        return query;
    }

    // Catches TDbError alone; another exception type leaves here and fails the test. A connection
    // that succeeds gives "no error", which callers compare with.
    std::string ErrorOf(const TConnectionDefinition& definition) const {
        try {
            ConnectSession(definition);
        } catch (const TDbError& error) {
            return error.what();
        }
        return "no error";
    }

    // Shared between tests and not owned here. SetUp must set it before Definition reads its port.
    test::TDbServer* server = nullptr;
    TDbConnection connection{1};
    // Declared after `connection`, whose address it holds, so that it is destroyed first.
    TDbQuery query;
};

TEST_P(ServerDriverTest, TypeCodesComeFromTheEngine) {
    std::vector<int> codes;
    for (const TColumnInfo& column : Query("SELECT * FROM kinds").Fields()) codes.push_back(column.FieldType);
    EXPECT_EQ(codes, GetParam().KindCodes);
}

TEST_P(ServerDriverTest, MetadataNamesBaseTableKeyAndAutoIncrement) {
    const auto& fields = Query("SELECT id, name, big + 1 AS later FROM item").Fields();
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].BaseTable, "item");
    EXPECT_EQ(fields[0].BaseColumn, "id");
    EXPECT_TRUE(fields[0].InPrimaryKey);
    EXPECT_TRUE(fields[0].AutoIncrement);
    EXPECT_EQ(fields[0].FieldType, ftAutoInc);
    EXPECT_FALSE(fields[1].InPrimaryKey);
    // A computed column belongs to no table.
    EXPECT_EQ(fields[2].BaseTable, "");
    // The table declares a before b but its key as (b, a); the answer must follow the key.
    EXPECT_EQ(connection.Session().PrimaryKeyColumns("pair"), (std::vector<std::string>{"b", "a"}));
}

TEST_P(ServerDriverTest, ValuesRoundTripAndTheKeyIsReadBack) {
    // In the order of the SELECT list after id. The integer is 2^53 + 1, which a double cannot
    // hold, so a detour through one would show. The time lies on 1899-12-30, day zero of
    // TDateTime, leaving only the fraction of a day. The bytes are given their length, 9, because
    // they start with a zero byte.
    const TDbRow values = {
        std::string("Grüße; '\"--"),
        std::int64_t{9007199254740993},
        12345.67,
        TDbDateTime{json::EncodeDateTime({2024, 2, 29, 13, 14, 15, 250}), ftDateTime},
        TDbDateTime{json::EncodeDateTime({1899, 12, 30, 7, 8, 9, 0}), ftTime},
        TDbDateTime{json::EncodeDateTime({1999, 12, 31, 0, 0, 0, 0}), ftDate},
        TDbBytes{std::string("\0\x01\xff bytes", 9)},
        true,
    };
    // The first round writes the values, the second a null in every column but the key.
    for (int round = 1; round <= 2; ++round) {
        Query("SELECT id, name, big, price, added, at, day, data, ok FROM item");
        query.Insert();
        for (std::size_t index = 0; index < values.size(); ++index) {
            query.SetValue(index + 1, round == 1 ? values[index] : TDbValue{});
        }
        query.Post();
        // The test never sets id, so the number must come from the server: 1, then 2.
        EXPECT_EQ(query.Value(0), TDbValue{std::int64_t{round}});
    }
    // Opened afresh, so that the values come from the table and not from the rows just edited.
    Query("SELECT id, name, big, price, added, at, day, data, ok FROM item ORDER BY id");
    for (std::size_t index = 0; index < values.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(query.Value(index + 1), values[index]);
    }
    query.Next();
    for (std::size_t index = 0; index < values.size(); ++index) EXPECT_TRUE(IsNull(query.Value(index + 1))) << index;
}

TEST_P(ServerDriverTest, WritesGoByCompositeKeyAndCountRows) {
    auto session = ConnectSession(Definition());
    EXPECT_EQ(session->Execute("INSERT INTO pair VALUES (1, 'x', 'one'), (2, 'x', 'two')", {}), 2);
    // Positions follow this list, not the table: 0 is b, 1 is a, 2 is note.
    Query("SELECT b, a, note FROM pair ORDER BY a");
    query.Insert();
    query.SetValue(0, std::string("y"));
    query.SetValue(1, std::int64_t{1});
    query.SetValue(2, std::string("three"));
    query.Post();
    // The row is ('x', 1). Beside it stand ('x', 2) and ('y', 1), so an update by only one of the
    // key columns would change a second row.
    ASSERT_TRUE(query.Locate("note", "one"));
    query.Edit();
    query.SetValue(2, std::string("uno"));
    query.Post();
    ASSERT_TRUE(query.Locate("note", "two"));
    query.Delete();
    std::vector<std::string> notes;
    auto cursor = session->OpenCursor("SELECT note FROM pair ORDER BY note", {});
    for (TDbRow row; cursor->Fetch(row);) notes.push_back(std::get<std::string>(row[0]));
    EXPECT_EQ(notes, (std::vector<std::string>{"three", "uno"}));
    // Placeholder gives the engine's own parameter mark. Both remaining notes differ from "all",
    // so the count is 2 whether the engine counts matched or changed rows.
    EXPECT_EQ(session->Execute("UPDATE pair SET note = " + session->Placeholder(0), {std::string("all")}), 2);
}

TEST_P(ServerDriverTest, ErrorsCarryTheEnginesTextAndNoPassword) {
    EXPECT_THAT(ErrorOf(Definition({"Password=wrong-secret-1"})), Not(HasSubstr("wrong-secret-1")));
    // The check above would also hold for a login that succeeded; this one makes sure it was
    // refused.
    EXPECT_NE(ErrorOf(Definition({"Password=wrong-secret-1"})), "no error");

    auto session = ConnectSession(Definition());
    try {
        session->Execute("SELEKT 1", {});
        ADD_FAILURE() << "no error";
    } catch (const TDbError& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().SyntaxErrorText));
    }
    // A value too long for its column fails and the session goes on.
    EXPECT_THROW(session->Execute("INSERT INTO pair (a, b) VALUES (1, " + session->Placeholder(0) + ")",
                                  {std::string(50, 'x')}),
                 TDbError);
    // Zero rows shows both that the session still works and that the failed insert left nothing
    // behind.
    EXPECT_EQ(session->Execute("DELETE FROM pair", {}), 0);
}

TEST_P(ServerDriverTest, UnreachableServersFailWithinTheLoginTimeout) {
    // A port that takes connections but never answers.
    const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one; getsockname reads it back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), size), 0);
    // The system completes connections to a listening socket even though accept is never called,
    // so the client connects and then waits for a reply.
    ASSERT_EQ(listen(silent, 4), 0);
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size);
    TConnectionDefinition definition = Definition();
    // Replaces the whole list, since the port must not be that of the real server.
    definition.Params = {"Server=127.0.0.1", "Port=" + std::to_string(ntohs(address.sin_port)), "LoginTimeout=2",
                         "User_Name=" + test::TDbServer::User()};
    EXPECT_NE(ErrorOf(definition), "no error");
    close(silent);
    // Nothing listens there now.
    EXPECT_NE(ErrorOf(definition), "no error");
}

TEST_P(ServerDriverTest, AHundredThousandRowsAreRead) {
    auto session = ConnectSession(Definition());
    auto cursor = session->OpenCursor(GetParam().HundredThousand, {});
    std::int64_t count = 0, sum = 0;
    // std::get throws if the column arrives as anything but a 64-bit integer, which fails the
    // test.
    for (TDbRow row; cursor->Fetch(row);) {
        ++count;
        sum += std::get<std::int64_t>(row[0]);
    }
    EXPECT_EQ(count, 100000);
    // The count shows lost rows, the sum also wrong or repeated ones. It is 5,000,050,000, too
    // large for 32 bits, hence the 64-bit first factor.
    EXPECT_EQ(sum, std::int64_t{100000} * 100001 / 2);
}

// The driver ID becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, ServerDriverTest, testing::ValuesIn(Engines),
                         [](const testing::TestParamInfo<TEngine>& info) { return std::string(info.param.DriverID); });

}  // namespace
}  // namespace corvane::services::database
