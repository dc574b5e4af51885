#pragma once
// A fresh, empty database of either kind for one test, so the storage tests (and the stores'
// own tests) run the very same cases on the SQLite file and on PostgreSQL.
#include <gtest/gtest.h>

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "storage/database.h"

namespace server {
// Readable test names in ctest instead of the enum's bytes.
void PrintTo(DatabaseKind kind, std::ostream* out);
}  // namespace server

namespace server::testing {

class TestDatabase {
public:
    explicit TestDatabase(DatabaseKind kind);
    ~TestDatabase();

    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // What --database would name it, and the data directory to go with it.
    const std::string& url() const { return url_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // Another connection; the test fails when it cannot be opened.
    std::unique_ptr<Database> connect() const;

private:
    std::filesystem::path dataDir_;
    std::string url_;
};

// "SQLite" and "PostgreSQL", the names of the parameterised cases.
std::string kindName(const ::testing::TestParamInfo<DatabaseKind>& info);

// Every back end the storage cases run on.
std::vector<DatabaseKind> allKinds();

// One connection to a fresh database of the case's kind; derive a fixture per topic.
class StorageTest : public ::testing::TestWithParam<DatabaseKind> {
protected:
    void SetUp() override {
        db = store.connect();
        ASSERT_TRUE(db);
    }

    // A statement the test needs to work before it can check anything.
    SqlResult run(const std::string& sql, const std::vector<SqlValue>& parameters = {}) {
        auto result = db->query(sql, parameters);
        EXPECT_TRUE(result) << sql << ": " << result.error;
        return result;
    }

    std::int64_t count(const std::string& table) { return run("SELECT COUNT(*) FROM " + table).rows.at(0).integer(0); }

    TestDatabase store{GetParam()};
    std::unique_ptr<Database> db;
};

// Picks the schema text of the back end at hand, for tables the tests make themselves.
std::string dialect(DatabaseKind kind, const std::string& sqlite, const std::string& postgresql);

}  // namespace server::testing
