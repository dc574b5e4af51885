// A transaction keeps all of its writes or none of them, however it ends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "test_database.h"

namespace server::testing {
namespace {

class StorageTransactions : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        run("CREATE TABLE gifts (name TEXT UNIQUE NOT NULL)");
    }

    bool add(const std::string& name) { return db->query("INSERT INTO gifts (name) VALUES (?)", {name}).ok; }
};

TEST_P(StorageTransactions, ABodyThatSucceedsCommits) {
    EXPECT_TRUE(db->transaction([&] { return add("sled") && add("sack"); }));
    EXPECT_EQ(count("gifts"), 2);
}

TEST_P(StorageTransactions, ABodyThatGivesUpRollsBack) {
    EXPECT_FALSE(db->transaction([&] {
        add("sled");
        return false;
    }));
    EXPECT_EQ(count("gifts"), 0);
}

TEST_P(StorageTransactions, AFailedStatementRollsBackEvenWhenTheBodyCarriesOn) {
    EXPECT_FALSE(db->transaction([&] {
        add("sled");
        add("sled");
        return true;
    }));
    EXPECT_EQ(count("gifts"), 0);
}

TEST_P(StorageTransactions, AnExceptionRollsBackAndPassesThrough) {
    EXPECT_THROW(db->transaction([&]() -> bool {
        add("sled");
        throw std::runtime_error("reindeer missing");
    }),
                 std::runtime_error);
    EXPECT_EQ(count("gifts"), 0);
    EXPECT_TRUE(db->transaction([&] { return add("sack"); }));
    EXPECT_EQ(count("gifts"), 1);
}

TEST_P(StorageTransactions, NestedCallsJoinTheOuterTransaction) {
    const struct {
        const char* name;
        bool inner;
        bool outer;
        std::int64_t kept;
    } cases[] = {
        {"both succeed", true, true, 2},
        {"inner gives up", false, true, 0},
        {"outer gives up", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("DELETE FROM gifts");
        const bool committed = db->transaction([&] {
            add("outer");
            db->transaction([&] {
                add("inner");
                return c.inner;
            });
            return c.outer;
        });
        EXPECT_EQ(committed, c.inner && c.outer);
        EXPECT_EQ(count("gifts"), c.kept);
    }
}

TEST_P(StorageTransactions, AnInnerFailureIsReportedToTheInnerCaller) {
    bool inner = true;
    EXPECT_FALSE(db->transaction([&] {
        add("sled");
        inner = db->transaction([&] { return add("sled"); });
        return true;
    }));
    EXPECT_FALSE(inner);
    EXPECT_EQ(count("gifts"), 0);
}

TEST_P(StorageTransactions, TheConnectionWorksAfterARollback) {
    db->transaction([&] {
        add("sled");
        add("sled");
        return true;
    });
    EXPECT_TRUE(add("sled"));
    EXPECT_TRUE(db->transaction([&] { return add("sack"); }));
    EXPECT_EQ(count("gifts"), 2);
}

TEST_P(StorageTransactions, AnotherConnectionSeesOnlyCommittedWrites) {
    auto other = store.connect();
    ASSERT_TRUE(other);
    std::int64_t seenInside = -1;
    EXPECT_TRUE(db->transaction([&] {
        add("sled");
        seenInside = other->query("SELECT COUNT(*) FROM gifts").rows.at(0).integer(0);
        return true;
    }));
    EXPECT_EQ(seenInside, 0);
    EXPECT_EQ(other->query("SELECT COUNT(*) FROM gifts").rows.at(0).integer(0), 1);

    EXPECT_TRUE(other->query("INSERT INTO gifts (name) VALUES (?)", {std::string("sack")}));
    EXPECT_EQ(count("gifts"), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageTransactions, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
