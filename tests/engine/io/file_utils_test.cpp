// File utilities: the asset search, the writable directory, size caps and probing for missing
// files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// Exercises the asset lookup and whole-file reads of the shared FileUtils object against real
// files on disk. The fixture gives each test its own scratch root with two empty asset folders and
// points the search paths at them. A test then lays files down with writeFile or makeSparseFile
// and asks FileUtils for them by name. Because FileUtils and the log sink are shared by the whole
// process, a test that swaps the writable directory or the sink has to put it back.
void writeFile(const fs::path& path, const std::string& content)
{
    // An output stream does not create missing folders, so the parents come first: "sound/a.txt"
    // needs "sound" to exist.
    fs::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of this statement, so the content can be read back
    // as soon as the function returns.
    std::ofstream(path, std::ios::binary) << content;
}

// Two asset folders in a scratch directory, and search paths that name only them.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& files = engine::FileUtils::getInstance();
        // The running test's name is part of the path, so two tests of this fixture never share a
        // folder.
        root_ = fs::path(files.getWritablePath()) / "file_utils_test" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A run that was killed skips TearDown, and its leftover files would be found by the
        // lookups here.
        fs::remove_all(root_);
        first_ = root_ / "first";
        second_ = root_ / "second";
        fs::create_directories(first_);
        fs::create_directories(second_);
        // Replaces the whole list, and the order counts: first_ is asked before second_.
        files.setSearchPaths({first_.string(), second_.string()});
    }
    void TearDown() override
    {
        // Test sinks capture a local vector by reference. Dropping the sink here also covers a
        // test that an ASSERT ended early, when a later log line would write into a dead vector.
        engine::setLogSink(nullptr);
        fs::remove_all(root_);
    }

    fs::path root_, first_, second_;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder)
{
    writeFile(first_ / "sound/a.txt", "first");
    writeFile(second_ / "sound/a.txt", "second");
    writeFile(second_ / "sound/b.txt", "only second");
    // A folder carrying a file's name, in the folder searched first: the lookup has to check the
    // entry's type and not just that it exists.
    fs::create_directories(first_ / "sound/dir.txt");

    struct Case {
        const char* name;
        // No value means the name must not be found; this one field drives all three checks in the
        // loop, so the three calls cannot disagree.
        std::optional<std::string> content;
    } cases[] = {
        {"sound/a.txt", "first"},
        {"sound/b.txt", "only second"},
        {"sound/missing.txt", std::nullopt},
        {"sound/dir.txt", std::nullopt}, // a folder is not a file
        {"", std::nullopt},
    };
    auto& files = engine::FileUtils::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.getStringFromFile(c.name, engine::FileKind::Save), c.content);
        EXPECT_EQ(files.isFileExist(c.name), c.content.has_value());
        EXPECT_EQ(files.fullPathForFilename(c.name).empty(), !c.content.has_value());
    }
    EXPECT_EQ(files.fullPathForFilename("sound/b.txt"), (second_ / "sound/b.txt").string());
}

TEST_F(FileUtilsTest, AbsolutePathsBypassTheSearch)
{
    // Lies directly under root_, which is not a search path, so only the absolute path can reach
    // it.
    fs::path outside = root_ / "outside.bin";
    writeFile(outside, "abs");
    auto& files = engine::FileUtils::getInstance();
    EXPECT_EQ(files.fullPathForFilename(outside.string()), outside.string());
    EXPECT_EQ(files.getStringFromFile(outside.string(), engine::FileKind::Save), "abs");
    EXPECT_FALSE(files.isFileExist((root_ / "nope.bin").string()));
}

TEST_F(FileUtilsTest, ReadsBinaryAndEmptyFilesWhole)
{
    // The length is spelled out because the first byte is a NUL, at which a plain literal would
    // end with no bytes at all.
    std::string binary("\x00\x01\xff\r\n\x1a", 6);
    binary += std::string(70000, 'z'); // more than one read chunk
    writeFile(first_ / "blob.bin", binary);
    writeFile(first_ / "empty.bin", "");

    auto& files = engine::FileUtils::getInstance();
    auto blob = files.getDataFromFile("blob.bin", engine::FileKind::Save);
    ASSERT_TRUE(blob);
    EXPECT_EQ(std::string(blob->begin(), blob->end()), binary);
    auto empty = files.getDataFromFile("empty.bin", engine::FileKind::Save);
    // Tests whether a result came back, not whether it holds bytes; the next check looks at the
    // content.
    ASSERT_TRUE(empty) << "an empty file exists and must not read as missing";
    EXPECT_TRUE(empty->empty());
}

TEST_F(FileUtilsTest, ProbingForMissingFilesLogsNothing)
{
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    auto& files = engine::FileUtils::getInstance();
    // The results are dropped on purpose, since only the log matters here: all three calls miss,
    // two through the search paths and one by absolute path.
    files.isFileExist("missing.png");
    files.getDataFromFile("missing.png", engine::FileKind::Save);
    files.getStringFromFile((root_ / "missing.json").string(), engine::FileKind::Catalogue);
    EXPECT_TRUE(lines.empty());
}

TEST_F(FileUtilsTest, AddSearchPathKeepsOneEntryPerFolder)
{
    auto& files = engine::FileUtils::getInstance();
    fs::path front = root_ / "front";
    writeFile(front / "a.txt", "front");
    writeFile(second_ / "a.txt", "second");
    // The true flag puts the folder ahead of the existing entries; without it, second_/a.txt would
    // win the lookup below.
    files.addSearchPath(front.string(), true);
    files.addSearchPath(first_.string() + "/"); // already present, written with the slash
    // Three entries are front, first_ and second_. SetUp gave first_ without a slash, so a count
    // of four would mean that the two spellings were taken for different folders.
    ASSERT_EQ(files.getSearchPaths().size(), 3u);
    EXPECT_EQ(files.getSearchPaths().front(), front.string() + "/");
    EXPECT_EQ(files.getStringFromFile("a.txt", engine::FileKind::Save), "front");
}

TEST_F(FileUtilsTest, WritablePathEndsWithSlashAndExists)
{
    auto& files = engine::FileUtils::getInstance();
    // Kept so that it can be set back below: the fixtures build their scratch folders from this
    // path.
    std::string saved = files.getWritablePath();
    if (const char* env = std::getenv("NORRIK_WRITABLE_DIR")) {
        // Compared as paths rather than strings, so a variable that already ends in a slash still
        // matches after a second one is added.
        EXPECT_EQ(fs::path(saved), fs::path(std::string(env) + "/"));
    }

    fs::path nested = root_ / "deep/er/home";
    // Neither "deep" nor the folders below it exist yet, so setting the path has to create the
    // whole chain.
    files.setWritablePath(nested.string());
    EXPECT_EQ(files.getWritablePath(), nested.string() + "/");
    EXPECT_TRUE(fs::is_directory(nested));
    files.setWritablePath(saved);
    EXPECT_EQ(files.getWritablePath(), saved);
    EXPECT_EQ(saved.back(), '/');
}

} // namespace

// A sparse file of any size costs nothing on disk, so the caps can be met at their edge.
void makeSparseFile(const fs::path& path, uint64_t size)
{
    // The file has to exist before it can be resized, and opening it for writing also empties one
    // left by an earlier call.
    writeFile(path, "");
    fs::resize_file(path, size);
}

TEST_F(FileUtilsTest, EachKindRefusesAFileOneByteOverItsCap)
{
    // The list is kept by hand: a new kind is tested only once it is added here.
    const engine::FileKind kinds[] = {
        engine::FileKind::Settings,
        engine::FileKind::DeviceId,
        engine::FileKind::Level,
        engine::FileKind::Catalogue,
        engine::FileKind::AtlasPage,
        engine::FileKind::AtlasIndex,
        engine::FileKind::ParticleEffect,
        engine::FileKind::UserDefaults,
        engine::FileKind::Save,
        engine::FileKind::Script,
        engine::FileKind::ControllerMappings,
        engine::FileKind::SoundEffect,
        engine::FileKind::Music,
        engine::FileKind::Font,
    };
    auto& files = engine::FileUtils::getInstance();
    for (auto kind : kinds) {
        SCOPED_TRACE(engine::fileKindName(kind));
        const uint64_t cap = engine::maxFileBytes(kind);
        ASSERT_GT(cap, 0u);
        ASSERT_LT(cap, uint64_t(INT32_MAX)) << "a buffer's length is an int";
        // The same name is reused for each kind, so only the kind passed to the read decides which
        // cap applies.
        makeSparseFile(first_ / "over.bin", cap + 1);
        std::vector<std::string> lines;
        engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
        EXPECT_FALSE(files.getDataFromFile("over.bin", kind));
        // The vector dies at the end of this pass, so the sink that refers to it goes first.
        engine::setLogSink(nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
        // The line must give the size the file really has, which is cap + 1, and not the cap.
        EXPECT_NE(lines[0].find(std::to_string(cap + 1) + " bytes"), std::string::npos) << lines[0];
    }
}

TEST_F(FileUtilsTest, AFileExactlyAtItsCapIsRead)
{
    // The cap is inclusive: a file of exactly that many bytes is read whole, while one byte more
    // is refused by the test above.
    const uint64_t cap = engine::maxFileBytes(engine::FileKind::Settings);
    writeFile(first_ / "settings.ini", std::string(cap, 'x'));
    auto text = engine::FileUtils::getInstance().getStringFromFile("settings.ini", engine::FileKind::Settings);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), cap);
}

TEST_F(FileUtilsTest, AFileOverTwoGibibytesIsRefusedWithoutReadingIt)
{
    // Its size does not fit an int: sized as one it turns negative and asks for ~2^64 bytes.
    makeSparseFile(first_ / "huge.bin", (uint64_t(1) << 31) + 16);
    // 2^31 + 16 is 2147483664, which as a 32-bit int would be -2147483632 and would slip under a
    // signed comparison with the cap.
    EXPECT_FALSE(engine::FileUtils::getInstance().getDataFromFile("huge.bin", engine::FileKind::Level));
}

// An executable in <root>/bin finds the build tree's assets beside it first and the installed
// data folder (reached from bin/ as the install rules lay it out) after them; folders that are
// not there are left out, so a lookup never wanders through a prefix that holds no game.
TEST_F(FileUtilsTest, AssetFoldersAreFoundFromTheExecutablesOwnFolder)
{
    const fs::path bin = root_ / "bin";
    const fs::path beside = bin / "assets";
    // Any ".." steps are folded out of the text, without the folders having to exist, because the
    // results are compared as strings.
    const fs::path installed = (bin / NORRIK_INSTALLED_ASSET_DIR).lexically_normal();
    struct Case {
        const char* name;
        std::vector<fs::path> present;
        std::vector<fs::path> expected;
    } cases[] = {
        {"a build tree", {beside}, {beside}},
        {"an installed game", {installed}, {installed}},
        {"both, the build tree first", {installed, beside}, {beside, installed}},
        {"neither", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders made for the previous case would otherwise count as present in this one.
        fs::remove_all(root_);
        fs::create_directories(bin);
        // The "both" case creates the installed folder first, so the expected order cannot come
        // from the order of creation.
        for (const auto& folder : c.present) fs::create_directories(folder);
        std::vector<std::string> expected;
        for (const auto& folder : c.expected) expected.push_back(folder.string());
        // SDL hands the folder over with a trailing slash; a caller may leave it off.
        EXPECT_EQ(engine::assetFoldersBeside(bin.string() + "/"), expected);
        EXPECT_EQ(engine::assetFoldersBeside(bin.string()), expected);
    }
}
