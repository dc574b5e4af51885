// What only the shared back end has to cope with: other server processes, a connection that
// drops, and a password in the url.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "../support/postgres_instance.h"
#include "test_database.h"

namespace server::testing {
namespace {

// Runs work in a child process, as a second server process would; its exit status.
int inAnotherProcess(const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PostgresDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = store.connect();
        ASSERT_TRUE(db);
    }

    std::unique_ptr<Database> connectTo(const std::string& url) {
        error.clear();
        return openDatabase(url, store.dataDir().string(), error);
    }

    // Ends the session of connection from the server's side, as a restart or a network
    // failure would.
    void dropConnection(Database& connection) {
        const auto pid = connection.query("SELECT pg_backend_pid()");
        ASSERT_TRUE(pid) << pid.error;
        auto admin = store.connect();
        ASSERT_TRUE(admin);
        const auto ended = admin->query("SELECT pg_terminate_backend(?)", {pid.rows.at(0).integer(0)});
        ASSERT_TRUE(ended) << ended.error;
        // The server ends the session asynchronously; wait until it is gone.
        for (int i = 0; i < 200; ++i) {
            const auto alive =
                admin->query("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {pid.rows.at(0).integer(0)});
            if (alive && alive.rows.at(0).integer(0) == 0) return;
            usleep(10000);
        }
        FAIL() << "the session did not end";
    }

    TestDatabase store{DatabaseKind::PostgreSQL};
    std::unique_ptr<Database> db;
    std::string error;
};

TEST_F(PostgresDatabaseTest, AStatementAfterADroppedConnectionRunsOnAFreshOne) {
    ASSERT_TRUE(db->query("CREATE TABLE gifts (name TEXT)"));
    ASSERT_TRUE(db->query("INSERT INTO gifts (name) VALUES (?)", {std::string("sled")}));
    dropConnection(*db);
    const auto result = db->query("SELECT name FROM gifts WHERE name = ?", {std::string("sled")});
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.rows.size(), 1u);
}

TEST_F(PostgresDatabaseTest, ListenersSurviveAReconnect) {
    std::vector<std::string> heard;
    ASSERT_TRUE(db->listen("kick", [&](const std::string& payload) { heard.push_back(payload); }));
    dropConnection(*db);
    ASSERT_TRUE(db->query("SELECT 1"));
    auto sender = store.connect();
    ASSERT_TRUE(sender);
    ASSERT_TRUE(sender->notify("kick", "after the drop"));
    while (heard.empty() && db->poll(5000) > 0) {
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"after the drop"}));
}

TEST_F(PostgresDatabaseTest, ATransactionThatLostItsConnectionFailsWhole) {
    ASSERT_TRUE(db->query("CREATE TABLE gifts (name TEXT)"));
    EXPECT_FALSE(db->transaction([&] {
        db->query("INSERT INTO gifts (name) VALUES (?)", {std::string("first")});
        dropConnection(*db);
        db->query("INSERT INTO gifts (name) VALUES (?)", {std::string("second")});
        return true;
    }));
    const auto left = db->query("SELECT COUNT(*) FROM gifts");
    ASSERT_TRUE(left) << left.error;
    EXPECT_EQ(left.rows.at(0).integer(0), 0);
}

TEST_F(PostgresDatabaseTest, ConnectionErrorsNeverHoldThePassword) {
    const std::string port = std::to_string(sharedPostgres().port());
    const std::string urls[] = {
        "postgresql://norrik:hunter2@127.0.0.1:" + port + "/no_such_database",
        "postgresql://norrik:hunter2@127.0.0.1:1/postgres",
        "postgresql://norrik:hunter2@127.0.0.1:not-a-port/postgres",
        "postgresql://norrik:hunt%65r2@127.0.0.1:" + port + "/no_such_database",
        "postgresql://127.0.0.1:" + port + "/postgres?password=hunter2&no_such_option=1",
        "postgres://norrik:hunter2@[::1:" + port + "/postgres",
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(connectTo(url));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    }
}

TEST_F(PostgresDatabaseTest, AValueTheServerCannotReadIsNotQuotedBack) {
    ASSERT_TRUE(db->query("CREATE TABLE scores (points BIGINT)"));
    const std::string secret = "hunter2-not-a-number";
    const auto inserted = db->query("INSERT INTO scores (points) VALUES (?)", {secret});
    EXPECT_FALSE(inserted);
    EXPECT_FALSE(inserted.error.empty());
    EXPECT_EQ(inserted.error.find(secret), std::string::npos) << inserted.error;
}

TEST_F(PostgresDatabaseTest, TextWithAZeroByteIsRefusedRatherThanCut) {
    ASSERT_TRUE(db->query("CREATE TABLE names (name TEXT)"));
    EXPECT_FALSE(db->query("INSERT INTO names (name) VALUES (?)", {std::string("cut\0here", 8)}));
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM names").rows.at(0).integer(0), 0);
}

TEST_F(PostgresDatabaseTest, ANotificationFromAnotherProcessArrives) {
    std::vector<std::string> heard;
    ASSERT_TRUE(db->listen("kick", [&](const std::string& payload) { heard.push_back(payload); }));
    const std::string url = store.url();
    EXPECT_EQ(inAnotherProcess([&] {
                  std::string childError;
                  auto other = openDatabase(url, "", childError);
                  return other && other->notify("kick", "from process " + std::to_string(getpid()));
              }),
              0);
    while (heard.empty() && db->poll(5000) > 0) {
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].rfind("from process ", 0), 0u) << heard[0];
}

TEST_F(PostgresDatabaseTest, ProcessesStartingTogetherMigrateOnce) {
    // The slow first step keeps the other process waiting at the lock long enough to matter.
    const std::vector<Migration> steps = {
        {100, "", "CREATE TABLE players (name TEXT PRIMARY KEY); SELECT pg_sleep(0.3)"},
        {101, "", "INSERT INTO players (name) VALUES ('first')"},
    };
    const std::string url = store.url();
    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            std::string childError;
            auto other = openDatabase(url, "", childError);
            _exit(other && other->migrate(steps, childError) ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM players").rows.at(0).integer(0), 1);
}

}  // namespace
}  // namespace server::testing
