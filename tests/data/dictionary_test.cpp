// The typed dictionary: its byte layout, the round trip of each table and files that fail to load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data.h"
#include "data/dictionary.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Runs the save path in memory, with no file and no token. The layout tests compare these bytes
// directly, and the round-trip tests feed them to loaded().
Bytes serialised(const base::Dictionary& dictionary)
{
    base::Data data;
    dictionary.saveToData(&data);
    Bytes bytes;
    data.getData(bytes);
    return bytes;
}

// The inverse of serialised(). It starts from a fresh dictionary, so whatever the caller reads
// back came out of the bytes.
base::Dictionary loaded(const Bytes& bytes)
{
    base::Data data(bytes.data(), static_cast<int>(bytes.size()));
    base::Dictionary dictionary;
    dictionary.loadFromData(&data);
    return dictionary;
}

TEST(DictionaryLayout, SerialisesToTheFixedByteLayout)
{
    base::Dictionary empty;
    base::Dictionary oneInt;
    oneInt.setIntegerForKey("a", 5);
    base::Dictionary oneLong;
    oneLong.setLongForKey("l", -2);
    base::Dictionary oneString;
    oneString.setStringForKey("s", "hi");
    base::Dictionary ordered;
    // Keys go in as B, a, A but must come out as A (0x41), B (0x42), a (0x61), so the saved order
    // cannot depend on insertion order or on letter case.
    for (const char* key : {"B", "a", "A"}) ordered.setIntegerForKey(key, 1);

    // Numbers are big-endian: a 4-byte version, then three tables, each behind a 4-byte count. A
    // key has a 2-byte length before it, an integer takes 4 bytes, a long 8, and a string a 2-byte
    // length plus its text. The rows hold references, so the dictionaries above must outlive this
    // table.
    const struct {
        const char* what;
        const base::Dictionary& dictionary;
        Bytes expected;
    } cases[] = {
        {"empty", empty, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"integer a=5", oneInt, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 'a', 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"long l=-2 sign-extended",
         oneLong,
         {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 'l', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}},
        {"string s=hi", oneString, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 's', 0, 2, 'h', 'i'}},
        {"byte-wise key order",
         ordered,
         {0, 0, 0, 1, 0, 0, 0, 3,           //
          0, 1, 'A', 0, 0, 0, 1,            //
          0, 1, 'B', 0, 0, 0, 1,            //
          0, 1, 'a', 0, 0, 0, 1,            //
          0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(serialised(c.dictionary), c.expected);
    }
}

TEST(DictionaryLayout, KeysAboveAsciiSortAfterIt)
{
    base::Dictionary dictionary;
    // The two bytes are the UTF-8 form of one accented letter. As signed chars they would be
    // negative and sort before 'z'; as unsigned bytes 0xC3 comes after 0x7A.
    dictionary.setIntegerForKey("\xC3\xA9", 1);
    dictionary.setIntegerForKey("z", 2);
    Bytes bytes = serialised(dictionary);
    // Index 10 is the first byte of the first key: 4 bytes of version, 4 of integer count and 2 of
    // key length come before it.
    EXPECT_EQ(bytes[10], 'z') << "keys compare as unsigned bytes";
}

TEST(DictionaryValues, RoundTripKeepsEveryTable)
{
    base::Dictionary dictionary;
    dictionary.setIntegerForKey("round", 7);
    dictionary.setIntegerForKey("neg", -100);
    // The largest value that fits in 32 signed bits.
    dictionary.setLongForKey("time", 2147483647);
    dictionary.setStringForKey("user", "Norrik");
    // The same key as the integer above, so the round trip also shows that the tables stay apart
    // in the saved form.
    dictionary.setStringForKey("round", "seven");
    // Five billion does not fit in 32 bits, so a narrowing step on the way would show.
    dictionary.setLongLongForKey("t_tp", 5000000000LL);

    base::Dictionary back = loaded(serialised(dictionary));
    EXPECT_EQ(back.getIntegerForKey("round", 0), 7);
    EXPECT_EQ(back.getIntegerForKey("neg", 0), -100);
    EXPECT_EQ(back.getLongForKey("time", 0), 2147483647);
    EXPECT_EQ(back.getStringForKey("user", ""), "Norrik");
    EXPECT_EQ(back.getStringForKey("round", ""), "seven");
    EXPECT_EQ(back.getLongLongForKey("t_tp", -1), 5000000000LL);
    EXPECT_EQ(back.getIntegerCount(), 2u);
    EXPECT_EQ(back.getLongCount(), 1u);
    // Three, not two: user, round and t_tp, because a long long is kept in the string table.
    EXPECT_EQ(back.getStringCount(), 3u);
}

TEST(DictionaryValues, TablesNeverInterfereAndReadsNeverInsert)
{
    base::Dictionary dictionary;
    dictionary.setIntegerForKey("k", 3);
    dictionary.setStringForKey("k", "three");
    dictionary.setStringForKey("only_text", "x");
    EXPECT_EQ(dictionary.getIntegerForKey("k", -1), 3);
    EXPECT_EQ(dictionary.getStringForKey("k", ""), "three");
    // The key exists as text alone. The fallback -1 must come back, and the counts below show that
    // asking for it added no entry.
    EXPECT_EQ(dictionary.getIntegerForKey("only_text", -1), -1);
    EXPECT_EQ(dictionary.getLongForKey("k", 9), 9);
    EXPECT_EQ(dictionary.getIntegerCount(), 1u);
    EXPECT_EQ(dictionary.getLongCount(), 0u);

    dictionary.setIntegerForKey("k", 4);
    EXPECT_EQ(dictionary.getIntegerForKey("k", -1), 4) << "a set overwrites";
}

TEST(DictionaryValues, LongLongsLiveAsDecimalText)
{
    base::Dictionary dictionary;
    dictionary.setLongLongForKey("t_tp", 5000000000LL);
    dictionary.setLongLongForKey("neg", -42);
    // Reading the entry as a string exposes the stored form. Code that sets a string under the
    // same key therefore replaces the number.
    EXPECT_EQ(dictionary.getStringForKey("t_tp", ""), "5000000000");
    EXPECT_EQ(dictionary.getLongLongForKey("neg", 0), -42);
    EXPECT_EQ(dictionary.getLongLongForKey("missing", -1), -1);
}

TEST(DictionaryValues, StringValueIsCutAtAnInnerZeroByte)
{
    base::Dictionary dictionary;
    // The explicit length 5 is needed: built from the literal alone, the string would already end
    // at the zero byte and the test would prove nothing.
    dictionary.setStringForKey("s", std::string("ab\0cd", 5));
    EXPECT_EQ(loaded(serialised(dictionary)).getStringForKey("s", "?"), "ab");
}

TEST(DictionaryValues, AStringTooLongForASaveIsRefusedNotCut)
{
    // Must exist before the refused set below, so that its log line is captured.
    test_support::LogLines log;
    base::Dictionary dictionary;
    ASSERT_TRUE(dictionary.setStringForKey("s", "kept"));
    // The longest text accepted, 32767 bytes; one more character gives the 32768 named in the log
    // line. The limit goes with the 2-byte length in front of a saved string.
    const std::string fits(base::Data::kMaxUTFLength, 'f');
    EXPECT_FALSE(dictionary.setStringForKey("s", fits + "x"));
    EXPECT_TRUE(log.containsPart("setStringForKey[s]: 32768 bytes refused"));
    EXPECT_EQ(dictionary.getStringForKey("s", "?"), "kept") << "the old value stays";
    EXPECT_TRUE(dictionary.setStringForKey("t", fits));
    // Saving after the refusal shows that both the kept value and the longest permitted one
    // survive a full round trip.
    base::Dictionary back = loaded(serialised(dictionary));
    EXPECT_EQ(back.getStringForKey("s", "?"), "kept");
    EXPECT_EQ(back.getStringForKey("t", "?"), fits);
}

TEST(DictionaryValues, LongOutsideThirtyTwoBitsKeepsItsLowHalf)
{
    // One long entry whose eight value bytes are 00 00 00 01 00 00 00 05, which is 4294967301.
    // Dropping the upper four bytes leaves 5.
    Bytes bytes = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 'l', 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0};
    EXPECT_EQ(loaded(bytes).getLongForKey("l", 0), 5);
}

TEST(DictionaryLoad, WrongVersionOrEmptyBufferLeavesItEmpty)
{
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"version 2", {0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 'a', 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"version 0", {0, 0, 0, 0}},
        {"no bytes", {}},
        {"version cut short", {0, 0, 1}},
    };
    // The dictionary is filled before each load. An empty result then proves that a rejected
    // buffer also clears the old entries, where a fresh dictionary would pass without any
    // clearing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::Data data(c.bytes.data(), static_cast<int>(c.bytes.size()));
        base::Dictionary dictionary;
        dictionary.setIntegerForKey("old", 1);
        dictionary.setStringForKey("old", "x");
        dictionary.loadFromData(&data);
        // The counts are unsigned, so a sum of zero means that each table is empty.
        EXPECT_EQ(dictionary.getIntegerCount() + dictionary.getLongCount() + dictionary.getStringCount(), 0u);
    }
}

TEST(DictionaryLoad, EntriesMissingFromACutBufferLandOnTheEmptyKey)
{
    base::Dictionary full;
    full.setIntegerForKey("a", 5);
    full.setIntegerForKey("b", 6);
    full.setStringForKey("s", "text");
    // 39 bytes in all, by the sizes listed below. The integer table ends at offset 22, and the
    // string value takes the last 6 bytes.
    const Bytes bytes = serialised(full);
    // version 4 | count 4 | "a" 3 | 5 4 | "b" 3 | 6 4 | long count 4 | string count 4 | "s" 3 | "text" 6
    const struct {
        const char* what;
        size_t keep;
        std::vector<std::pair<std::string, int>> integers;
        std::vector<std::pair<std::string, std::string>> strings;
    } cases[] = {
        {"cut after the integer count", 8, {{"", 0}}, {}},
        {"cut inside the first key", 10, {{"", 0}}, {}},
        {"cut inside the first value", 13, {{"a", 0}, {"", 0}}, {}},
        {"cut after the first entry", 15, {{"a", 5}, {"", 0}}, {}},
        {"cut after the integer table", 22, {{"a", 5}, {"b", 6}}, {}},
        {"cut inside the string value", bytes.size() - 2, {{"a", 5}, {"b", 6}}, {{"s", ""}}},
        {"whole buffer", bytes.size(), {{"a", 5}, {"b", 6}}, {{"s", "text"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::Dictionary dictionary = loaded(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.keep)));
        EXPECT_EQ(dictionary.getIntegerCount(), c.integers.size());
        for (const auto& [key, value] : c.integers) EXPECT_EQ(dictionary.getIntegerForKey(key.c_str(), -1), value) << key;
        EXPECT_EQ(dictionary.getStringCount(), c.strings.size());
        for (const auto& [key, value] : c.strings)
            EXPECT_EQ(dictionary.getStringForKey(key.c_str(), "?"), value) << key;
        EXPECT_EQ(dictionary.getLongCount(), 0u);
    }
}

TEST(DictionaryLoad, HugeCountsStopWhereTheBufferEnds)
{
    // Two billion announced entries, none present: loading must end at once, not spin.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing after the count", {0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF}},
        {"one stray byte after the count", {0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 'x'}},
        {"three stray bytes after the count", {0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 7}},
    };
    // One stray byte cannot fill a 2-byte key length. Of three, the first two read as length 0 and
    // the last cannot fill a 4-byte value. Each case therefore ends with the single entry "" = 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::Dictionary dictionary = loaded(c.bytes);
        EXPECT_EQ(dictionary.getIntegerCount(), 1u);
        EXPECT_EQ(dictionary.getIntegerForKey("", -1), 0);
    }
}

TEST(DictionaryLoad, LogsTheTableSizes)
{
    base::Dictionary dictionary;
    dictionary.setIntegerForKey("a", 1);
    dictionary.setStringForKey("b", "x");
    dictionary.setStringForKey("c", "y");
    // Created after the sets and before the save, so the list below holds the lines of one save
    // and one load.
    test_support::LogLines log;
    base::Dictionary back = loaded(serialised(dictionary));
    const std::vector<std::string> expected = {
        "data_int.size() = 1", "data_long.size() = 0", "data_str.size() = 2", // while saving
        "BeginLoad", "data_int.size() = 1", "data_long.size() = 0", "data_str.size() = 2",
    };
    EXPECT_EQ(log.lines(), expected);
}

class DictionaryFile : public test_support::WritableDirTest {};

TEST_F(DictionaryFile, SaveLogsItsStepsAndTheSealedSize)
{
    base::Dictionary progress;
    progress.setIntegerForKey("a", 5);
    test_support::LogLines log;
    progress.saveFile("offline", 1);
    // BeginSave comes from saveFile; the in-memory save in the test above logs the sizes without
    // it.
    const std::vector<std::string> expected = {
        "BeginSave", "data_int.size() = 1", "data_long.size() = 0", "data_str.size() = 0",
        "saveFile[offline] 27 byte", // the 23 bytes of the layout and the token
    };
    EXPECT_EQ(log.lines(), expected);
    // 23 bytes of layout (4 version, 4 count, 7 for the entry, 4 + 4 for the two empty tables)
    // plus a 4-byte token.
    EXPECT_EQ(readWhole("offline").size(), 27u);
}

TEST_F(DictionaryFile, SavedProgressComesBackOnlyWithTheSameSeed)
{
    base::Dictionary progress;
    progress.setIntegerForKey("level", 4);
    progress.setLongLongForKey("t_tp", 123456789012LL);
    progress.saveFile("offline", 777);

    base::Dictionary back;
    back.loadFile("offline", 777);
    EXPECT_EQ(back.getIntegerForKey("level", 0), 4);
    EXPECT_EQ(back.getLongLongForKey("t_tp", 0), 123456789012LL);

    test_support::LogLines log;
    base::Dictionary other;
    other.setIntegerForKey("stale", 1);
    // A seed that differs by one must fail the token check. The stale entry shows that the failed
    // load empties the dictionary instead of leaving old progress in place.
    other.loadFile("offline", 778);
    EXPECT_EQ(other.getIntegerCount(), 0u);
    EXPECT_TRUE(log.contains("loadFile[offline] Tokent Error"));

    base::Dictionary missing;
    // A file that does not exist loads as an empty dictionary.
    missing.loadFile("never-saved", 777);
    EXPECT_EQ(missing.getIntegerCount(), 0u);
}

} // namespace
