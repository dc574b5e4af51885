// The byte buffer: its big-endian layout, reads past the end, the token trailer and saving and
// loading files.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/data.h"
#include "data/file_store.h"
#include "data/token.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the whole content from the first byte, whatever has been read so far, so tests can compare
// buffers without disturbing their read position.
Bytes contentOf(const base::Data& data)
{
    Bytes bytes;
    data.getData(bytes);
    return bytes;
}

struct WriterCase {
    const char* what;
    std::function<int(base::Data&)> write; // returns what the writer returned, or -1 for void writers
    // Counts every byte added, including a length prefix.
    int expectedReturn;
    Bytes expectedBytes;
};

// The most significant byte comes first: 5000000000 is 0x12A05F200 and is stored as 00 00 00 01 2A
// 05 F2 00. UTF strings carry a 2-byte count and large blocks a 4-byte one, so "abc" returns 5 and
// "xy" returns 6. Raw reversed bytes get no count.
TEST(DataLayout, WritersProduceBigEndianBytes)
{
    const WriterCase cases[] = {
        {"int32 1", [](base::Data& d) { return d.writeInt32(1); }, 4, {0, 0, 0, 1}},
        {"int32 -2", [](base::Data& d) { return d.writeInt32(-2); }, 4, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"short -2", [](base::Data& d) { return d.writeShort(-2); }, 2, {0xFF, 0xFE}},
        {"short 0x1234", [](base::Data& d) { return d.writeShort(0x1234); }, 2, {0x12, 0x34}},
        {"float 1.0", [](base::Data& d) { return d.writeFloat(1.0f); }, 4, {0x3F, 0x80, 0, 0}},
        {"double 1.0", [](base::Data& d) { return d.writeDouble(1.0); }, 8, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"long64 -2", [](base::Data& d) { return d.writeLong64(-2); }, 8,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"long64 5e9", [](base::Data& d) { return d.writeLong64(5000000000LL); }, 8,
         {0, 0, 0, 0x01, 0x2A, 0x05, 0xF2, 0x00}},
        {"byte 0xAB", [](base::Data& d) { d.writeByte(0xAB); return -1; }, -1, {0xAB}},
        {"bool true", [](base::Data& d) { d.writeBool(true); return -1; }, -1, {1}},
        {"bool false", [](base::Data& d) { d.writeBool(false); return -1; }, -1, {0}},
        {"utf abc", [](base::Data& d) { return d.writeUTF("abc"); }, 5, {0, 3, 'a', 'b', 'c'}},
        {"utf string abc", [](base::Data& d) { return d.writeUTF(std::string("abc")); }, 5, {0, 3, 'a', 'b', 'c'}},
        {"utf empty", [](base::Data& d) { return d.writeUTF(""); }, 2, {0, 0}},
        {"utf keeps inner zero", [](base::Data& d) { return d.writeUTF(std::string("a\0b", 3)); }, 5,
         {0, 3, 'a', 0, 'b'}},
        {"large xy", [](base::Data& d) { return d.writeLargeData("xy", 2); }, 6, {0, 0, 0, 2, 'x', 'y'}},
        {"raw reversed", [](base::Data& d) { return d.writeBytesR("abc", 3); }, 3, {'c', 'b', 'a'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new buffer for each case, so the content compared below holds only what this writer
        // added.
        base::Data data;
        EXPECT_EQ(c.write(data), c.expectedReturn);
        EXPECT_EQ(contentOf(data), c.expectedBytes);
    }
}

// The bytes carry no type marks, so the reads must follow the writes in the same order and with
// the same types. The values sit at the edges of their ranges, where a lost sign or a dropped byte
// would show.
TEST(DataLayout, ReadersGiveBackWhatWritersWrote)
{
    base::Data data;
    data.writeByte(200);
    data.writeBool(true);
    data.writeShort(-32768);
    data.writeInt32(INT_MIN);
    data.writeLong64(LLONG_MAX);
    data.writeFloat(-0.5f);
    data.writeDouble(3.141592653589793);
    data.writeUTF("Norrik");
    data.writeUTF("");
    // The count is given because the block has a zero byte inside: 3 + 1 + 5 = 9 bytes.
    data.writeLargeData("big\0block", 9);

    EXPECT_EQ(data.readByte(), 200);
    EXPECT_TRUE(data.readBool());
    EXPECT_EQ(data.readShort(), -32768);
    EXPECT_EQ(data.readInt32(), INT_MIN);
    EXPECT_EQ(data.readLong64(), LLONG_MAX);
    EXPECT_EQ(data.readFloat(), -0.5f);
    EXPECT_EQ(data.readDouble(), 3.141592653589793);
    EXPECT_EQ(data.readUTF(), "Norrik");
    EXPECT_EQ(data.readUTF(), "");
    EXPECT_EQ(data.readLargeData(), std::string("big\0block", 9));
    // getSize is what is still unread, not the total, so zero proves that each reader consumed
    // exactly what its writer produced.
    EXPECT_EQ(data.getSize(), 0);
}

TEST(DataLayout, AnyNonZeroByteReadsAsTrue)
{
    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    base::Data data(bytes, 4);
    EXPECT_FALSE(data.readBool());
    EXPECT_TRUE(data.readBool());
    EXPECT_TRUE(data.readBool());
    EXPECT_TRUE(data.readBool());
}

struct ShortReadCase {
    const char* what;
    Bytes bytes;
    // Calls one reader and returns true if the result was zero or false.
    std::function<bool(base::Data&)> readGivesNothing;
};

// A number is read whole or not at all. When too few bytes remain, the reader returns zero and
// consumes none of them, so a caller cannot tell a missing number from a stored zero by the value
// alone.
TEST(DataCutShort, NumberReadersYieldZeroAndKeepThePosition)
{
    const ShortReadCase cases[] = {
        {"int32 from 3 bytes", {1, 2, 3}, [](base::Data& d) { return d.readInt32() == 0; }},
        {"short from 1 byte", {7}, [](base::Data& d) { return d.readShort() == 0; }},
        {"long64 from 7 bytes", {1, 2, 3, 4, 5, 6, 7}, [](base::Data& d) { return d.readLong64() == 0; }},
        {"float from 2 bytes", {0x3F, 0x80}, [](base::Data& d) { return d.readFloat() == 0.0f; }},
        {"double from 4 bytes", {0x3F, 0xF0, 0, 0}, [](base::Data& d) { return d.readDouble() == 0.0; }},
        {"byte from nothing", {}, [](base::Data& d) { return d.readByte() == 0; }},
        {"bool from nothing", {}, [](base::Data& d) { return !d.readBool(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::Data data(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_TRUE(c.readGivesNothing(data));
        EXPECT_EQ(data.getReadPosition(), 0);
        // Reading the first byte afterwards confirms that nothing was consumed. The empty case is
        // left out because front() on an empty vector is undefined.
        if (!c.bytes.empty()) {
            EXPECT_EQ(data.readByte(), c.bytes.front());
        }
    }
}

// Strings behave differently from numbers here: once a count has been read that the rest cannot
// satisfy, the remaining bytes are skipped. Counts are signed, so FF FF is -1 and 80 00 00 00 is
// the lowest int, and both must be refused before being used as a size.
TEST(DataCutShort, StringsLongerThanTheRestYieldEmptyAndMoveToTheEnd)
{
    const struct {
        const char* what;
        Bytes bytes;
        bool large;
    } cases[] = {
        {"utf announces 5, holds 2", {0, 5, 'a', 'b'}, false},
        {"utf with a negative count", {0xFF, 0xFF, 'a', 'b'}, false},
        {"large announces 2^31-1", {0x7F, 0xFF, 0xFF, 0xFF, 'a'}, true},
        {"large with a negative count", {0x80, 0, 0, 0, 'a'}, true},
        {"large announces 3, holds 2", {0, 0, 0, 3, 'a', 'b'}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::Data data(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(c.large ? data.readLargeData() : data.readUTF(), "");
        EXPECT_EQ(data.getSize(), 0) << "a string cut short must not be read again as numbers";
    }
}

// One byte is too short for either prefix, so the count reads as 0 and, as with other numbers, the
// position stays. The string is therefore empty without a skip to the end, and the single byte is
// still unread.
TEST(DataCutShort, StringPrefixCutShortReadsAsAnEmptyCount)
{
    const unsigned char bytes[] = {0};
    base::Data data(bytes, 1);
    EXPECT_EQ(data.readUTF(), "");
    EXPECT_EQ(data.readLargeData(), "");
    EXPECT_EQ(data.getSize(), 1);
}

TEST(DataCutShort, RawReadsNeverCopyPastTheEnd)
{
    const unsigned char bytes[] = {1, 2, 3};
    // Filled with 9s so that any byte written by a refused read would show.
    unsigned char out[4] = {9, 9, 9, 9};

    base::Data forward(bytes, 3);
    EXPECT_EQ(forward.readBytes(out, 4), 0);
    EXPECT_EQ(out[0], 9);
    // A refused forward read moves to the end, while a refused reversed read below leaves the
    // position alone. Code that retries with a smaller size can do so only after the reversed one.
    EXPECT_EQ(forward.getSize(), 0);

    base::Data reversed(bytes, 3);
    EXPECT_EQ(reversed.readBytesR(out, 4), 0);
    EXPECT_EQ(reversed.getSize(), 3);
    EXPECT_EQ(reversed.readBytesR(out, 3), 3);
    // The bytes arrive last first, undoing what writeBytesR does.
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 1);
}

// The argument is a byte offset from the start of the content, not an index of numbers: offset 8
// is the third int. Offset 9 would need bytes up to 13 of 12, so it yields 0.
TEST(DataAccess, IndexedReadPeeksWithoutMovingThePosition)
{
    base::Data data;
    data.writeInt32(11);
    data.writeInt32(22);
    data.writeInt32(33);
    EXPECT_EQ(data.readInt32(), 11);
    EXPECT_EQ(data.readInt32(8), 33);
    EXPECT_EQ(data.readInt32(0), 11);
    // The plain read goes on with the second number, since the peeks at 8 and 0 left the position
    // at 4.
    EXPECT_EQ(data.readInt32(), 22);
    EXPECT_EQ(data.readInt32(9), 0) << "a peek running past the content";
    // Four bytes are still unread here and hold 33, so the 0 shows that -1 is refused and does not
    // mean the current position.
    EXPECT_EQ(data.readInt32(-1), 0);
}

// A buffer starts with room for 256 bytes and then grows to just what it needs, so 300 bytes give
// a capacity of 300 and not 512.
TEST(DataAccess, GrowsToTheExactSizeAndCopiesWholeContent)
{
    base::Data data;
    EXPECT_EQ(data.getCapacity(), 256);
    for (int i = 0; i < 300; ++i) data.writeByte(static_cast<unsigned char>(i));
    EXPECT_EQ(data.getLenght(), 300);
    EXPECT_EQ(data.getCapacity(), 300);

    // Moves the read position by 4, which must not affect the copy below but must lower getSize to
    // 296.
    data.readInt32();
    Bytes whole = contentOf(data);
    ASSERT_EQ(whole.size(), 300u);
    EXPECT_EQ(whole[0], 0) << "getData ignores the read position";
    // The cast to a byte wraps the counter, so index 299 holds 299 - 256 = 43.
    EXPECT_EQ(whole[299], 299 % 256);
    EXPECT_EQ(data.getSize(), 296);
}

// The count is a signed 16-bit number, so 32767 bytes is the longest string that can be read back.
// One byte more would give a negative count, which readers treat as damage.
TEST(DataAccess, UTFThatDoesNotFitIsRefusedNotCut)
{
    test_support::LogLines log;
    base::Data data;
    const std::string fits(base::Data::kMaxUTFLength, 'x');
    EXPECT_EQ(data.writeUTF(std::string(base::Data::kMaxUTFLength + 1, 'y')), -1);
    EXPECT_EQ(data.getLenght(), 0) << "nothing of a refused string is written";
    EXPECT_TRUE(log.containsPart("writeUTF: 32768 bytes refused"));
    // The same buffer is used after the refusal, which shows that it stays usable. The 2 extra
    // bytes are the count.
    EXPECT_EQ(data.writeUTF(fits), base::Data::kMaxUTFLength + 2);
    EXPECT_EQ(data.readUTF(), fits);
    EXPECT_EQ(data.getSize(), 0);
}

TEST(DataToken, KnownContentsKeepTheirTokens)
{
    // Every save on a player's phone, every level asset and the server's frames carry these
    // tokens: a change to the checksum's constants would make all of them fail their check.
    Bytes counting;
    // Two rounds of all 256 values make 512 bytes, so each value from 128 to 255 occurs and the
    // sign given to it affects the token.
    for (int round = 0; round < 2; ++round)
        for (int byte = 0; byte < 256; ++byte) counting.push_back(static_cast<unsigned char>(byte));
    const struct {
        const char* what;
        Bytes content;
        // The sum starts from this number, so the same content gets a different token for another
        // purpose. With no content the seed itself comes back, as the last case shows.
        int seed;
        int token;
    } cases[] = {
        {"abc from seed 0", {'a', 'b', 'c'}, 0, 297},
        {"bytes above 127 count as negative", counting, 0, 2796},
        {"level seed, far outside the window", {0, 0, 0, 1}, 20141225, 17030108},
        {"pulled back from above the window", Bytes(20, 0x7F), 1000000, 224858},
        {"pulled back from below the window", Bytes(20, 0x80), -1000000, -224680},
        {"nothing to sum", {}, 77, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::Data data(c.content.data(), static_cast<int>(c.content.size()));
        EXPECT_EQ(data.getsum(c.seed), c.token);
    }
}

// Adds nothing of its own; the folder and the helpers for paths and whole files come from the base
// class.
class DataFile : public test_support::WritableDirTest {};

TEST_F(DataFile, TokenTrailerIsTheBigEndianChecksum)
{
    base::Data data;
    data.writeBytes("abc", 3);
    data.saveFile("sealed", true, 0);
    // 297 is 0x129, so the trailer is 00 00 01 29 after the three content bytes. The length 7 is
    // given because the expected text contains zeros.
    EXPECT_EQ(readWhole("sealed"), std::string("abc\0\0\1\x29", 7));
}

TEST_F(DataFile, TokenRoundTripGivesBackTheContent)
{
    // The extreme seeds put the running sum at the edges of the int range, where saving and
    // loading still have to agree.
    for (int seed : {INT_MIN, -1, 0, 1, 20141225, INT_MAX}) {
        SCOPED_TRACE(seed);
        base::Data saved;
        // Alternates the highest and lowest signed byte values, +127 and -128, so a difference in
        // how signs are treated would change the token.
        for (int i = 0; i < 1000; ++i) saved.writeByte(i % 2 ? 0x7F : 0x80);
        saved.writeUTF("end");
        // Taken before the save, because saving with a token appends the token to this same buffer
        // and the comparison below would then include it.
        Bytes content = contentOf(saved);
        saved.saveFile("roundtrip", true, seed);

        base::Data loaded("roundtrip", true, seed, false, engine::FileKind::Save);
        EXPECT_EQ(contentOf(loaded), content);
        // Checking the token must leave the position at the start, so the caller can read from the
        // first byte.
        EXPECT_EQ(loaded.getReadPosition(), 0);
    }
}

// "abc" takes 2 + 3 = 5 bytes and the token adds 4. The save log therefore says 9 and the load log
// 5, since loading removes the trailer again.
TEST_F(DataFile, SavedFileCarriesTheTokenAndTheLogCountsIt)
{
    test_support::LogLines log;
    base::Data data;
    data.writeUTF("abc");
    data.saveFile("sized", true, 7);
    EXPECT_EQ(readWhole("sized").size(), 9u);
    // A buffer saved with a token no longer equals its content, so saving the same object again
    // would start from 9 bytes and not 5.
    EXPECT_EQ(data.getLenght(), 9) << "the token stays appended";
    EXPECT_TRUE(log.contains("saveFile[sized] 9 byte"));

    base::Data plain;
    plain.writeUTF("abc");
    // Without a token the seed has no effect, and the file holds the content bytes alone.
    plain.saveFile("plain", false, 7);
    EXPECT_EQ(readWhole("plain"), std::string("\0\3abc", 5));

    log.clear();
    base::Data loaded("sized", true, 7, false, engine::FileKind::Save);
    EXPECT_TRUE(log.contains("loadFile[sized] 5 byte"));
}

TEST_F(DataFile, TokenFailuresReadAsEmpty)
{
    base::Data data;
    // The leading zero matters: after the change below, these four bytes would read as 0x01000000
    // if damaged content were still handed out.
    data.writeInt32(0);
    data.writeUTF("progress");
    data.saveFile("guarded", true, 42);
    const std::string good = readWhole("guarded");

    std::string flipped = good;
    // Only the content changes and the trailer stays, so the stored token no longer fits.
    flipped[0] = 1; // the first content byte was 0
    std::string tiny = "\1\2\3";
    const struct {
        const char* what;
        std::string fileBytes;
        int seed;
    } cases[] = {
        {"seed one higher", good, 43},
        {"one content byte changed", flipped, 42},
        {"trailer changed", good.substr(0, good.size() - 1) + char(good.back() ^ 1), 42},
        {"shorter than a trailer", tiny, 42},
        {"empty file", "", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeWhole("damaged", c.fileBytes);
        test_support::LogLines log;
        base::Data loaded("damaged", true, c.seed, false, engine::FileKind::Save);
        // A failed check clears the whole buffer instead of leaving suspect bytes, so later reads
        // fall back to zero and empty text. The caller gets no exception, only this empty state
        // and the log line.
        EXPECT_EQ(loaded.getLenght(), 0);
        EXPECT_EQ(loaded.readInt32(), 0);
        EXPECT_TRUE(log.contains("loadFile[damaged] Tokent Error"));
    }
}

TEST_F(DataFile, UnreadableFileGivesAUsableEmptyBuffer)
{
    // A folder under a save's name (a map name from outside can be anything) must not be sized
    // and read like a file.
    std::filesystem::create_directory(pathOf("a-folder"));
    for (const std::string name : {"nothing-here", "a-folder"}) {
        SCOPED_TRACE(name);
        test_support::LogLines log;
        EXPECT_FALSE(base::getFileData(name, "rb", false, engine::FileKind::Save));
        // A missing file and a folder end the same way: an empty buffer with the usual starting
        // capacity, which can be written and read straight away.
        base::Data data(name, true, 1, false, engine::FileKind::Save);
        EXPECT_EQ(data.getLenght(), 0);
        EXPECT_EQ(data.getCapacity(), 256);
        EXPECT_TRUE(log.contains("Get data from file(" + pathOf(name).string() + ") failed!"));
        EXPECT_TRUE(log.contains("loadFile[" + name + "] fail"));
        data.writeInt32(5);
        EXPECT_EQ(data.readInt32(), 5);
    }
}

// Buffer lengths are ints, and 2^31 + 64 does not fit: cut down to 32 bits it would become
// -2147483584. The loader has to refuse such a file by its size, before asking for memory.
TEST_F(DataFile, FilesOverTwoGibibytesReadAsEmptyInsteadOfAborting)
{
    // Sparse: the size is real to every reader, the disk holds nothing.
    const uint64_t huge = (uint64_t(1) << 31) + 64;
    for (const std::string name : {"cache_file_map", "offline"}) {
        SCOPED_TRACE(name);
        // resize_file works only on an existing file, so an empty one is made first.
        writeWhole(name, "");
        std::filesystem::resize_file(pathOf(name), huge);
        test_support::LogLines log;
        base::Data loaded(name, true, base::token::kLevelFileSeed, false, engine::FileKind::Level);
        EXPECT_EQ(loaded.getLenght(), 0);
        EXPECT_TRUE(log.contains("loadFile[" + name + "] fail"));
        EXPECT_TRUE(log.containsPart("refused level"));
    }
}

// saveFile accepts plain names only, so the level is saved in the writable folder and then moved
// to where the asset lookup finds it. Loading needs the same seed, 99, as the save.
TEST_F(DataFile, LoadsFromTheAssetFolders)
{
    auto& files = engine::FileUtils::getInstance();
    std::filesystem::create_directories(dir_ / "assets/map");
    base::Data level;
    level.writeUTF("tiles");
    level.saveFile("level", true, 99);
    std::filesystem::rename(pathOf("level"), dir_ / "assets/map/Main");
    files.setSearchPaths({(dir_ / "assets").string()});

    // Asset names may contain a subfolder, unlike save names, and are looked up below the search
    // path set above.
    base::Data loaded("map/Main", true, 99, true, engine::FileKind::Level);
    EXPECT_EQ(loaded.readUTF(), "tiles");
}

TEST_F(DataFile, NamesThatCouldLeaveTheirFolderAreRejected)
{
    // The folder exists so that "inner/x" could really be written; only the name check can stop
    // it.
    std::filesystem::create_directories(dir_ / "inner");
    const struct {
        // A save name may hold no slash, no backslash and no "..", not even inside a word as in
        // "a..b", and may not be empty. Asset names may have folders but may neither climb out
        // with ".." nor start at the root.
        std::string name;
        bool fromAssets;
    } cases[] = {
        {"../escape", false}, {"inner/x", false}, {"inner\\x", false}, {"..", false},
        {"a..b", false},      {"", false},        {"../escape", true}, {"map/../../escape", true},
        {"/etc/hostname", true},
    };
    base::Data payload;
    payload.writeUTF("secret");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::LogLines log;
        if (!c.fromAssets) {
            // Each case saves its own copy, so the payload stays the same for all of them.
            base::Data copy(payload.getRaw(), payload.getLenght());
            copy.saveFile(c.name, false, 0);
            EXPECT_TRUE(log.contains("saveFile[" + c.name + "] rejected: not a plain file name"));
            EXPECT_TRUE(log.contains("saveFile[" + c.name + "] fail"));
            EXPECT_FALSE(std::filesystem::exists(dir_ / "../escape"));
            EXPECT_FALSE(std::filesystem::exists(dir_ / "inner/x"));
        }
        // The reading side applies the name check by itself, so it is tested for both kinds of
        // name and not only after a refused save.
        EXPECT_FALSE(base::getFileData(c.name, "rb", c.fromAssets, engine::FileKind::Save));
        base::Data loaded(c.name, false, 0, c.fromAssets, engine::FileKind::Save);
        EXPECT_EQ(loaded.getLenght(), 0);
        EXPECT_TRUE(log.contains("loadFile[" + c.name + "] fail"));
    }
}

TEST_F(DataFile, SaveInterruptedBeforeTheRenameLeavesTheOldFileReadable)
{
    base::Data old;
    old.writeUTF("old progress");
    old.saveFile("offline", true, 5);

    // A crash after the new bytes were partly written but before they replaced the file.
    base::Data fresh;
    fresh.writeUTF("new progress");
    // The token is computed before writeInt32 adds its bytes, so it covers the content alone, just
    // as saveFile does it.
    fresh.writeInt32(fresh.getsum(5));
    std::string target = pathOf("offline").string();
    // Writes 6 of the 18 bytes to the temporary path: the 2-byte count and "new ". The real file
    // is replaced only by a later rename, so it is still untouched.
    ASSERT_TRUE(base::file_store::writeAndSync(base::file_store::temporaryPathFor(target), fresh.getRaw(), 6));

    base::Data afterCrash("offline", true, 5, false, engine::FileKind::Save);
    EXPECT_EQ(afterCrash.readUTF(), "old progress");

    // The next save goes through despite the leftover and cleans it up.
    base::Data next;
    next.writeUTF("new progress");
    next.saveFile("offline", true, 5);
    base::Data loaded("offline", true, 5, false, engine::FileKind::Save);
    EXPECT_EQ(loaded.readUTF(), "new progress");
    EXPECT_FALSE(std::filesystem::exists(base::file_store::temporaryPathFor(target)));
}

TEST_F(DataFile, SaveThatCannotWriteKeepsTheOldFile)
{
    base::Data old;
    old.writeUTF("old progress");
    old.saveFile("offline", true, 5);
    // Something already sits where the new bytes would go, so they cannot be written.
    std::filesystem::create_directory(base::file_store::temporaryPathFor(pathOf("offline").string()));

    test_support::LogLines log;
    base::Data fresh;
    fresh.writeUTF("new progress");
    std::string reason;
    // The reason is an optional output, left out by the other saves here. It carries the failed
    // step and the system's error text, the same words that go to the log.
    EXPECT_FALSE(fresh.saveFile("offline", true, 5, &reason));
    EXPECT_EQ(reason, "open: Is a directory");
    EXPECT_TRUE(log.contains("saveFile[offline] fail: open: Is a directory"));

    base::Data loaded("offline", true, 5, false, engine::FileKind::Save);
    EXPECT_EQ(loaded.readUTF(), "old progress");
}

} // namespace
