// The two storage back ends the storage cases run on, each fresh for a test.
#include "test_database.h"

#include <stdlib.h>

#include "../support/postgres_instance.h"

namespace server {
// Gives a test its own database: a file in a new temporary folder for SQLite, or a new database in
// the shared server for PostgreSQL, with the folder as data directory in both cases. The
// constructor settles the url and connect opens connections from it. The destructor removes the
// folder, while a PostgreSQL database stays until the server's own folder goes.
void PrintTo(DatabaseKind kind, std::ostream* out) { *out << (kind == DatabaseKind::SQLite ? "SQLite" : "PostgreSQL"); }
}  // namespace server

namespace server::testing {

namespace {

std::filesystem::path makeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "norrik-storage-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable string; an empty
    // path reports failure.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

TestDatabase::TestDatabase(DatabaseKind kind) : dataDir_(makeTemporaryFolder()) {
    // ASSERT_ macros return from the function, which a constructor does not allow, so this is an
    // EXPECT_.
    EXPECT_FALSE(dataDir_.empty()) << "no temporary folder for the test database";
    if (kind == DatabaseKind::SQLite) {
        url_ = "sqlite:" + (dataDir_ / "test.db").string();
        return;
    }
    // A constructor that throws runs no destructor; the folder would stay behind.
    try {
        url_ = sharedPostgres().createDatabase();
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
        throw;
    }
}

TestDatabase::~TestDatabase() {
    std::error_code ignored;
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ignored);
}

std::unique_ptr<Database> TestDatabase::connect() const {
    std::string error;
    auto database = openDatabase(url_, dataDir_.string(), error);
    EXPECT_TRUE(database) << "cannot open the test database: " << error;
    return database;
}

std::string kindName(const ::testing::TestParamInfo<DatabaseKind>& info) {
    return info.param == DatabaseKind::SQLite ? "SQLite" : "PostgreSQL";
}

std::vector<DatabaseKind> allKinds() { return {DatabaseKind::SQLite, DatabaseKind::PostgreSQL}; }

std::string dialect(DatabaseKind kind, const std::string& sqlite, const std::string& postgresql) {
    return kind == DatabaseKind::SQLite ? sqlite : postgresql;
}

}  // namespace server::testing
