// The user-default store: values surviving a restart, fallbacks, deletions and a damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/io/file_utils.h"
#include "engine/io/user_default.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// Checks the JSON-backed user-default store through its file: what is set and flushed by one store
// object is read back by a second one on the same path, which stands for a restart. The fixture
// gives each test an empty folder, a path for the store and a vector that collects log lines, so a
// test can also check when the store complains and when it stays silent. Damaged input is put in
// place with writeRaw, which bypasses the store. Changes reach the disk only in flush, so the
// tests call it before they look at the file.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(engine::FileUtils::getInstance().getWritablePath()) / "user_default_test" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an interrupted run left behind; an old ".unreadable" copy would shift the
        // names that the damage test expects.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "UserDefault.json").string();
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the object
        // goes away.
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    }
    void TearDown() override
    {
        engine::setLogSink(nullptr);
        fs::remove_all(dir_);
    }
    // Binary mode keeps the bytes as given, and opening the file empties any earlier content.
    void writeRaw(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }

    fs::path dir_;
    std::string path_;
    std::vector<std::string> logLines_;
};

TEST_F(UserDefaultTest, FlushedValuesSurviveARestart)
{
    // Quotes, a backslash, a newline, a NUL and a two-byte UTF-8 letter. The length of 25 is
    // needed because the NUL at index 16 would otherwise end the string there.
    const std::string awkward("line1\nname=\"x\"\\ \x00 tail \xc3\xa9", 25);
    {
        engine::UserDefault store(path_);
        store.setBoolForKey("music", true);
        store.setBoolForKey("effects", false);
        // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
        // its negation would have a wider type.
        store.setIntegerForKey("level", -2147483647 - 1);
        store.setFloatForKey("volume", 0.3f);
        store.setDoubleForKey("precise", 0.1 + 0.2);
        store.setStringForKey("name", awkward);
        store.setStringForKey("key with = and\nnewline", "v");
        store.setStringForKey("empty", "");
        ASSERT_TRUE(store.flush());
    }
    // The first store is already destroyed, so these values can only come from the file.
    engine::UserDefault reread(path_);
    EXPECT_TRUE(reread.getBoolForKey("music", false));
    // The default is the opposite of the stored value, here and above, so a lost key cannot pass
    // for a stored one.
    EXPECT_FALSE(reread.getBoolForKey("effects", true));
    EXPECT_EQ(reread.getIntegerForKey("level", 7), -2147483647 - 1);
    EXPECT_EQ(reread.getFloatForKey("volume"), 0.3f);
    // The sum is not exactly 0.3 as a double, so equality holds only if the file keeps every
    // significant digit.
    EXPECT_EQ(reread.getDoubleForKey("precise"), 0.1 + 0.2);
    EXPECT_EQ(reread.getStringForKey("name"), awkward);
    EXPECT_EQ(reread.getStringForKey("key with = and\nnewline"), "v");
    // An empty string that was stored is a value, not a missing key, and must win over the
    // default.
    EXPECT_EQ(reread.getStringForKey("empty", "default"), "");
    EXPECT_TRUE(logLines_.empty());
    // A successful flush leaves no temporary file beside the store.
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(UserDefaultTest, GettersFallBackToTheDefaultOnMissingOrOtherKinds)
{
    engine::UserDefault store(path_);
    store.setStringForKey("text", "12");
    store.setIntegerForKey("count", 12);
    store.setDoubleForKey("ratio", 2.75);
    store.setDoubleForKey("huge", 1e300);
    store.setBoolForKey("flag", true);

    // Text is not parsed as a number: "12" gives the default, not 12.
    EXPECT_EQ(store.getIntegerForKey("text", -1), -1);
    EXPECT_EQ(store.getIntegerForKey("missing", -1), -1);
    EXPECT_EQ(store.getIntegerForKey("flag", -1), -1);
    // A fraction is cut towards zero, so 2.75 reads as 2, while 1e300 below has no int to be cut
    // to and gives the default.
    EXPECT_EQ(store.getIntegerForKey("ratio", -1), 2);
    EXPECT_EQ(store.getIntegerForKey("huge", -1), -1);
    // The other direction loses nothing, so an integer may be read as a double.
    EXPECT_EQ(store.getDoubleForKey("count", -1.0), 12.0);
    EXPECT_EQ(store.getStringForKey("count", "d"), "d");
    EXPECT_TRUE(store.getBoolForKey("count", true));
    EXPECT_FALSE(store.getBoolForKey("text", false));

    store.setIntegerForKey("text", 5); // a key changes kind when set again
    EXPECT_EQ(store.getIntegerForKey("text", -1), 5);
    store.deleteValueForKey("text");
    EXPECT_EQ(store.getIntegerForKey("text", -1), -1);
}

TEST_F(UserDefaultTest, AWholeNumberBeyondAnIntReadsAsTheDefaultInsteadOfWrapping)
{
    // In turn 2^32 + 960, one below the lowest int, and the highest int, which still has to be
    // read as itself.
    writeRaw(R"({"width": 4294968256, "lowest": -2147483649, "edge": 2147483647})");
    engine::UserDefault store(path_);
    EXPECT_EQ(store.getIntegerForKey("width", 0), 0) << "2^32 + 960 wrapped into a plausible 960";
    EXPECT_EQ(store.getIntegerForKey("lowest", -1), -1);
    EXPECT_EQ(store.getIntegerForKey("edge", -1), 2147483647);
}

TEST_F(UserDefaultTest, DeletedKeysStayDeletedAfterFlush)
{
    {
        engine::UserDefault store(path_);
        store.setStringForKey("name", "norrik");
        store.setStringForKey("pass", "secret");
        // Puts the value on disk first, so that the second flush really has to remove it.
        ASSERT_TRUE(store.flush());
        store.deleteValueForKey("pass");
        ASSERT_TRUE(store.flush());
    }
    engine::UserDefault reread(path_);
    EXPECT_EQ(reread.getStringForKey("pass", "none"), "none");
    EXPECT_EQ(reread.getStringForKey("name"), "norrik");
    // Reads the raw text, because a store that merely hid the deleted key would pass the two
    // checks above.
    std::ifstream in(path_);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("secret"), std::string::npos);
}

// The key bindings, window size and fullscreen choice live in this file: a damaged one is moved
// aside for mending, never replaced by an empty store, and the store says where it went.
TEST_F(UserDefaultTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    const std::string damaged[] = {
        "{\"name\": \"nor", // cut off mid-write
        "[1, 2, 3]", // valid JSON, wrong shape
        "\x89PNG\r\n\x1a\n garbage", // not text at all
    };
    // Runs across all the cases, since the folder is not emptied between them and each copy needs
    // a name of its own.
    int count = 0;
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        logLines_.clear();
        writeRaw(content);
        engine::UserDefault store(path_);
        EXPECT_EQ(store.getStringForKey("name", "none"), "none");
        EXPECT_EQ(logLines_.size(), 1u);
        // The names run ".unreadable", ".unreadable.2", ".unreadable.3": the first pass tests 0
        // and adds nothing, the second tests 1 and then prints the raised count, 2.
        const std::string aside = path_ + ".unreadable" + (count++ ? "." + std::to_string(count) : "");
        EXPECT_EQ(store.getUnreadableCopyPath(), aside);
        std::ifstream kept(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), content);

        store.setIntegerForKey("level", 3);
        // With the damaged file out of the way, the path is free and the store may write again.
        ASSERT_TRUE(store.flush());
        // Drops the complaint about the damage, so the check below sees only what the reopening
        // logs.
        logLines_.clear();
        engine::UserDefault again(path_);
        EXPECT_EQ(again.getIntegerForKey("level"), 3);
        EXPECT_TRUE(again.getUnreadableCopyPath().empty());
        EXPECT_TRUE(logLines_.empty());
    }

    // A file over its cap is as unreadable as a damaged one (a sparse file costs nothing).
    writeRaw("");
    fs::resize_file(path_, engine::maxFileBytes(engine::FileKind::UserDefaults) + 1);
    engine::UserDefault oversized(path_);
    EXPECT_FALSE(oversized.getUnreadableCopyPath().empty());
    // The file was moved and not copied, so nothing is left at the store's own path.
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(UserDefaultTest, ADamagedFileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    writeRaw("{\"keys\": damaged");
    std::ofstream(path_ + ".unreadable") << "older";
    // Together with the plain name this takes 99 names, up to ".unreadable.99", so the store finds
    // none free and has to leave the file where it is.
    for (int n = 2; n < 100; ++n) std::ofstream(path_ + ".unreadable." + std::to_string(n)) << "older";
    engine::UserDefault store(path_);
    EXPECT_TRUE(store.isKeptOffFile());
    // The store still accepts values in memory; it is the flush that must refuse.
    store.setIntegerForKey("level", 3);
    EXPECT_FALSE(store.flush());
    std::ifstream file(path_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "{\"keys\": damaged");
}

TEST_F(UserDefaultTest, AMissingFileIsAnEmptyStoreWithoutComplaint)
{
    engine::UserDefault store(path_);
    EXPECT_EQ(store.getStringForKey("name", "none"), "none");
    EXPECT_TRUE(logLines_.empty());
    EXPECT_FALSE(fs::exists(path_)) << "reading must not create the file";
}

TEST_F(UserDefaultTest, AFailedFlushReportsFailureAndKeepsTheOldFile)
{
    {
        engine::UserDefault store(path_);
        store.setStringForKey("name", "kept");
        ASSERT_TRUE(store.flush());
    }
    // A folder squatting on the temporary name makes the write fail.
    fs::create_directories(path_ + ".tmp");
    // Opens the good file from the first store, so the single log line counted below belongs to
    // the failed flush.
    engine::UserDefault store(path_);
    store.setStringForKey("name", "lost");
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(logLines_.size(), 1u);
    // A fresh store reads the file again; the one above still holds "lost" in memory.
    EXPECT_EQ(engine::UserDefault(path_).getStringForKey("name"), "kept");

    engine::UserDefault nowhere((dir_ / "no/such/folder/UserDefault.json").string());
    EXPECT_FALSE(nowhere.flush());
}

TEST(UserDefaultInstance, LivesInTheWritableDirectory)
{
    auto& store = engine::UserDefault::getInstance();
    // The writable path ends in a slash, so the file name is appended directly.
    EXPECT_EQ(store.getFilePath(), engine::FileUtils::getInstance().getWritablePath() + "UserDefault.json");
    EXPECT_EQ(&store, &engine::UserDefault::getInstance());
}

} // namespace
