// Schema steps run once each, in order, and a broken step leaves the schema as it was.
#include <gtest/gtest.h>

#include "test_database.h"

namespace server::testing {
namespace {

class StorageMigrations : public StorageTest {
protected:
    bool migrate(const std::vector<Migration>& steps) {
        error.clear();
        return db->migrate(steps, error);
    }

    bool tableExists(const std::string& name) { return db->query("SELECT COUNT(*) FROM " + name).ok; }

    std::vector<std::int64_t> appliedVersions() {
        std::vector<std::int64_t> versions;
        for (const auto& row : run("SELECT version FROM schema_migrations ORDER BY version").rows) {
            versions.push_back(row.integer(0));
        }
        return versions;
    }

    std::string error;
};

TEST_P(StorageMigrations, StepsRunInVersionOrderWhateverTheListOrder) {
    // Step 102 needs the table of 100 and the column of 101.
    const std::vector<Migration> steps = {
        {102, "INSERT INTO players (name, coins) VALUES ('first', 3)", ""},
        {100, "CREATE TABLE players (name TEXT PRIMARY KEY)", ""},
        {101, "ALTER TABLE players ADD COLUMN coins BIGINT NOT NULL DEFAULT 0", ""},
    };
    ASSERT_TRUE(migrate(steps)) << error;
    EXPECT_EQ(appliedVersions(), (std::vector<std::int64_t>{100, 101, 102}));
    EXPECT_EQ(run("SELECT coins FROM players").rows.at(0).integer(0), 3);
}

TEST_P(StorageMigrations, EachStepRunsOnceAcrossCallsAndConnections) {
    const std::vector<Migration> steps = {
        {100, "CREATE TABLE counter (n BIGINT)", ""},
        {101, "INSERT INTO counter (n) VALUES (1)", ""},
    };
    ASSERT_TRUE(migrate(steps)) << error;
    ASSERT_TRUE(migrate(steps)) << error;
    auto other = store.connect();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->migrate(steps, error)) << error;
    EXPECT_EQ(count("counter"), 1);
}

TEST_P(StorageMigrations, LaterStepsJoinAnAppliedSchema) {
    ASSERT_TRUE(migrate({{100, "CREATE TABLE players (name TEXT)", ""}})) << error;
    ASSERT_TRUE(migrate({{100, "CREATE TABLE players (name TEXT)", ""},
                         {101, "ALTER TABLE players ADD COLUMN coins BIGINT", ""}}))
        << error;
    EXPECT_TRUE(db->query("SELECT coins FROM players"));
}

TEST_P(StorageMigrations, StoresShareTheTableWithTheirOwnVersions) {
    ASSERT_TRUE(migrate({{100, "CREATE TABLE players (name TEXT)", ""}})) << error;
    ASSERT_TRUE(migrate({{200, "CREATE TABLE accounts (name TEXT)", ""}})) << error;
    EXPECT_EQ(appliedVersions(), (std::vector<std::int64_t>{100, 200}));
    EXPECT_TRUE(tableExists("players"));
    EXPECT_TRUE(tableExists("accounts"));
}

TEST_P(StorageMigrations, AFailingStepLeavesTheSchemaAsItWas) {
    ASSERT_TRUE(migrate({{100, "CREATE TABLE players (name TEXT)", ""}})) << error;
    const std::vector<Migration> broken = {
        {100, "CREATE TABLE players (name TEXT)", ""},
        {101, "CREATE TABLE files (path TEXT); INSERT INTO players (name) VALUES ('ghost')", ""},
        {102, "ALTER TABLE nowhere ADD COLUMN x BIGINT", ""},
        {103, "CREATE TABLE scores (n BIGINT)", ""},
    };
    EXPECT_FALSE(migrate(broken));
    EXPECT_NE(error.find("102"), std::string::npos) << error;
    EXPECT_EQ(appliedVersions(), (std::vector<std::int64_t>{100}));
    EXPECT_FALSE(tableExists("files"));
    EXPECT_FALSE(tableExists("scores"));
    EXPECT_EQ(count("players"), 0);

    // Mended, the same versions apply.
    std::vector<Migration> mended = broken;
    mended[2].sqlite = "ALTER TABLE players ADD COLUMN x BIGINT";
    ASSERT_TRUE(migrate(mended)) << error;
    EXPECT_EQ(appliedVersions(), (std::vector<std::int64_t>{100, 101, 102, 103}));
    EXPECT_EQ(count("players"), 1);
}

TEST_P(StorageMigrations, ListsThatCouldHalfApplyAreRefused) {
    const struct {
        const char* why;
        std::vector<Migration> steps;
    } cases[] = {
        {"shared version", {{100, "CREATE TABLE a (n BIGINT)", ""}, {100, "CREATE TABLE b (n BIGINT)", ""}}},
        {"version zero", {{0, "CREATE TABLE a (n BIGINT)", ""}}},
        {"negative version", {{-5, "CREATE TABLE a (n BIGINT)", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(migrate(c.steps));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(tableExists("a"));
    }
}

TEST_P(StorageMigrations, EachBackEndRunsItsOwnTextOfAStep) {
    ASSERT_TRUE(migrate({{100,
                          "CREATE TABLE files (id INTEGER PRIMARY KEY, data BLOB NOT NULL)",
                          "CREATE TABLE files (id BIGSERIAL PRIMARY KEY, data BYTEA NOT NULL)"}}))
        << error;
    const auto id = run("INSERT INTO files (data) VALUES (?) RETURNING id", {Blob{0, 7, 0}});
    ASSERT_EQ(id.rows.size(), 1u);
    EXPECT_EQ(run("SELECT data FROM files WHERE id = ?", {id.rows[0].integer(0)}).rows.at(0).blob(0), (Blob{0, 7, 0}));
}

TEST_P(StorageMigrations, AMigrationInsideATransactionJoinsIt) {
    EXPECT_FALSE(db->transaction([&] {
        migrate({{100, "CREATE TABLE players (name TEXT)", ""}});
        return false;
    }));
    EXPECT_FALSE(tableExists("players"));
    ASSERT_TRUE(migrate({{100, "CREATE TABLE players (name TEXT)", ""}})) << error;
    EXPECT_TRUE(tableExists("players"));
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageMigrations, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
