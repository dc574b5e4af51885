// What --database names, and how the SQLite file is set up once opened.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "storage/database.h"

namespace server {
namespace {

namespace fs = std::filesystem;

class OpenDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "norrik-open-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        dataDir = folder / "data";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::unique_ptr<Database> open(const std::string& url) {
        error.clear();
        return openDatabase(url, dataDir.string(), error);
    }

    fs::path folder;
    fs::path dataDir;
    std::string error;
};

TEST_F(OpenDatabase, TheSqliteFilesAndTheirFolderAreTheOwnersAloneWhateverTheUmask)
{
    const mode_t before = ::umask(022);
    // An older server's file, readable by everyone.
    fs::create_directories(dataDir);
    std::FILE* older = std::fopen((dataDir / "old.db").c_str(), "w");
    ASSERT_TRUE(older);
    std::fclose(older);
    fs::permissions(dataDir / "old.db", fs::perms(0644));
    auto fresh = open("sqlite:nested/fresh.db");
    auto upgraded = open("sqlite:old.db");
    ::umask(before);
    ASSERT_TRUE(fresh && upgraded) << error;
    ASSERT_TRUE(fresh->query("CREATE TABLE t (x BIGINT)"));
    ASSERT_TRUE(upgraded->query("CREATE TABLE t (x BIGINT)"));
    const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    EXPECT_EQ(modeOf(dataDir / "nested"), fs::perms::owner_all);
    for (const char* file : {"nested/fresh.db", "nested/fresh.db-wal", "nested/fresh.db-shm", "old.db", "old.db-wal"})
        EXPECT_EQ(modeOf(dataDir / file), fs::perms::owner_read | fs::perms::owner_write) << file;
}

TEST_F(OpenDatabase, SqliteUrlsNameTheirFile) {
    const struct {
        std::string url;
        fs::path file;
    } cases[] = {
        {"", dataDir / "norrik.db"},
        {"sqlite:", dataDir / "norrik.db"},
        {"sqlite:other.db", dataDir / "other.db"},
        {"sqlite:" + (folder / "elsewhere" / "shared.db").string(), folder / "elsewhere" / "shared.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("url '" + c.url + "'");
        auto database = open(c.url);
        ASSERT_TRUE(database) << error;
        EXPECT_EQ(database->kind(), DatabaseKind::SQLite);
        ASSERT_TRUE(database->query("CREATE TABLE IF NOT EXISTS marker (n BIGINT)")) << c.file;
        EXPECT_TRUE(fs::exists(c.file));
    }
}

TEST_F(OpenDatabase, TheFileIsSetUpForSharedUse) {
    auto database = open("");
    ASSERT_TRUE(database) << error;
    const struct {
        const char* pragma;
        std::int64_t integer;
        const char* text;
    } settings[] = {
        {"PRAGMA journal_mode", 0, "wal"},
        {"PRAGMA synchronous", 1, nullptr},  // NORMAL
        {"PRAGMA foreign_keys", 1, nullptr},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.pragma);
        const auto result = database->query(setting.pragma);
        ASSERT_TRUE(result) << result.error;
        ASSERT_EQ(result.rows.size(), 1u);
        if (setting.text) {
            EXPECT_EQ(result.rows[0].text(0), setting.text);
        } else {
            EXPECT_EQ(result.rows[0].integer(0), setting.integer);
        }
    }
    EXPECT_GT(database->query("PRAGMA busy_timeout").rows.at(0).integer(0), 0);
}

TEST_F(OpenDatabase, TwoSpellingsOfOnePathShareNotifications) {
    auto first = open("sqlite:same.db");
    auto second = open("sqlite:" + (dataDir / "." / "same.db").string());
    ASSERT_TRUE(first && second) << error;
    std::string heard;
    ASSERT_TRUE(first->listen("kick", [&](const std::string& payload) { heard = payload; }));
    ASSERT_TRUE(second->notify("kick", "here"));
    EXPECT_EQ(first->poll(1000), 1);
    EXPECT_EQ(heard, "here");
}

TEST_F(OpenDatabase, AnUnknownKindFailsWithoutRepeatingTheUrl) {
    EXPECT_FALSE(open("mysql://santa:hunter2@127.0.0.1/norrik"));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
}

TEST_F(OpenDatabase, AFileThatCannotBeMadeIsRefused) {
    fs::create_directories(dataDir);
    std::FILE* blocker = std::fopen((dataDir / "blocker").c_str(), "wb");
    ASSERT_TRUE(blocker);
    std::fclose(blocker);
    EXPECT_FALSE(open("sqlite:blocker/norrik.db"));
    EXPECT_FALSE(error.empty());
}

TEST_F(OpenDatabase, AFileThatIsNotADatabaseIsRefused) {
    fs::create_directories(dataDir);
    {
        std::FILE* file = std::fopen((dataDir / "norrik.db").c_str(), "wb");
        ASSERT_TRUE(file);
        std::fputs("this is a letter to Santa, not a database, and it is long enough to matter", file);
        std::fclose(file);
    }
    EXPECT_FALSE(open(""));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace server
