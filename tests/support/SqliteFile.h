#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::test {

// An SQLite file opened beside the code under test, to prepare tables and to
// check what was written, with the sqlite3 library alone.
class SqliteFile {
public:
    explicit SqliteFile(const std::string& path) {
        if (sqlite3_open(path.c_str(), &FDb) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(FDb);
    }
    ~SqliteFile() { sqlite3_close(FDb); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << error;
            sqlite3_free(error);
        }
    }

    // Every row of `sql`, each as its values joined by "|" (NULL as "<null>").
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(FDb);
            return rows;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                if (column > 0) row += "|";
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                row += text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "<null>";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* FDb = nullptr;
};

}  // namespace corvane::test
