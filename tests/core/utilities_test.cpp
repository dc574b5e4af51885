// The utilities: splitting the server's answers, number parsing, the random generator, hashes, the
// clock and node trees.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/game_random.h"
#include "core/utilities.h"
#include "engine/scene/node.h"

namespace {

using Pieces = std::vector<std::string>;
using Pairs = std::map<std::string, std::string>;

// With keepEmpty, n separators give n + 1 pieces, so "," yields two empty ones. Empty text is the
// exception: it yields no piece at all, even when empties are kept.
TEST(UtilitiesSplit, MeSplitCutsAtEverySeparator)
{
    const struct {
        std::string text;
        char separator;
        bool keepEmpty;
        Pieces expected;
    } cases[] = {
        {"x&x", '&', false, {"x", "x"}},
        {"a,,b", ',', false, {"a", "b"}},
        {"a,,b", ',', true, {"a", "", "b"}},
        {",a", ',', true, {"", "a"}},
        {"a,", ',', true, {"a", ""}},
        {",", ',', true, {"", ""}},
        {",", ',', false, {}},
        {"", ',', true, {}},
        {"abc", ',', false, {"abc"}},
    };
    for (const auto& c : cases) {
        // The same text appears with both settings, so the trace has to name the setting to tell
        // the cases apart.
        SCOPED_TRACE(c.text + (c.keepEmpty ? " keeping empty" : " dropping empty"));
        EXPECT_EQ(Utilities::meSplit(c.text, c.separator, c.keepEmpty), c.expected);
    }
    // This variant has no flag and drops empty pieces, both between separators and after the last
    // one.
    EXPECT_EQ(Utilities::explodeStringToArr("a,,b,", ','), (Pieces{"a", "b"}));
}

// A piece counts only when it holds exactly one '=': "k" and "a=b=c" are dropped, while "k=" and
// "=v" keep their empty side. For a repeated key the first value wins.
TEST(UtilitiesSplit, AnswersBecomeKeyValueMaps)
{
    const struct {
        std::string text;
        Pairs expected;
    } cases[] = {
        {"coin=5&rank=12", {{"coin", "5"}, {"rank", "12"}}},
        {"a=1&a=2", {{"a", "1"}}},
        {"k=", {{"k", ""}}},
        {"=v", {{"", "v"}}},
        {"k", {}},
        {"a=b=c", {}},
        {"&&x=1&&", {{"x", "1"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utilities::explodeStringToMap(c.text, '&', '='), c.expected);
    }
}

TEST(UtilitiesSplit, ListAnswersBecomeOneMapPerRow)
{
    auto rows = Utilities::explodeStringToArrMap("id=1&t=20*id=2&t=31*", '*', '&', '=');
    // Fatal on purpose, since the lines below index the rows. The '*' at the end of the text adds
    // no third row.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Pairs{{"id", "1"}, {"t", "20"}}));
    EXPECT_EQ(rows[1], (Pairs{{"id", "2"}, {"t", "31"}}));

    auto skipped = Utilities::explodeStringToArrMap("**junk*id=3", '*', '&', '=');
    ASSERT_EQ(skipped.size(), 1u) << "rows without a pair are skipped";
    EXPECT_EQ(skipped[0].at("id"), "3");

    // "id:1" has no '=' and is dropped, which leaves only t in the first row. The second row then
    // has no pair at all and disappears, so one row remains.
    auto colon = Utilities::explodeStringToArrMap("id:1&t=20*id:2", '*', '&', ':');
    ASSERT_EQ(colon.size(), 1u) << "rows pair their keys at '=' whatever the last separator";
    EXPECT_EQ(colon[0], (Pairs{{"t", "20"}}));
}

// Only a leading '-' counts as a sign, and reading stops at the first other character, so "+5" and
// " 7" give 0 while "12-3" gives 12. 4294967297 is 2^32 + 1, which wraps to 1.
TEST(UtilitiesNumbers, IntegerParsingQuirks)
{
    const struct {
        std::string text;
        int32_t expected;
    } cases[] = {
        {"-12ab", -12}, {"+5", 0},  {" 7", 0},        {"", 0},          {"-", 0},
        {"007", 7},     {"12-3", 12}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"4294967297", 1}, // overflow wraps, it is not checked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utilities::atoi(c.text), c.expected);
        EXPECT_EQ(Utilities::atol(c.text), c.expected);
    }
}

// Unlike atoi, this parser does not stop at a letter: "1a" becomes 1 * 10 + ('a' - '0') = 10 + 49
// = 59. Callers must therefore pass digits only, with an optional leading '-'.
TEST(UtilitiesNumbers, LongLongTakesEveryCharacterAsADigit)
{
    const struct {
        std::string text;
        int64_t expected;
    } cases[] = {
        {"5000000000", 5000000000LL},
        {"-1", -1},
        {"-9223372036854775808", LLONG_MIN},
        {"", 0},
        {"1a", 10 + ('a' - '0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utilities::atoll(c.text), c.expected);
    }
}

// The second dot ends the number like any other character, so "1.2.3" reads as 1.2. A leading '+'
// ends it before any digit and gives 0.
TEST(UtilitiesNumbers, FloatParsingStopsAtTheFirstOtherCharacter)
{
    const struct {
        std::string text;
        float expected;
    } cases[] = {
        {"3.25x", 3.25f}, {"-0.5", -0.5f}, {"12", 12.0f}, {".5", 0.5f}, {"1.2.3", 1.2f}, {"+1", 0.0f}, {"", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(Utilities::atof(c.text), c.expected);
    }
}

// Despite its name the function goes down to the next whole number, so 2.9 gives 2 and -0.1 gives
// -1. The exact negatives -3.0 and -32.0 must stay as they are, which truncating and subtracting
// one would get wrong.
TEST(UtilitiesNumbers, RoundFloors)
{
    const struct {
        double x;
        int32_t expected;
    } cases[] = {{-1.5, -2}, {2.9, 2}, {-3.0, -3}, {-0.1, -1}, {0.0, 0}, {31.999, 31}, {-32.0, -32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Utilities::round(c.x), c.expected);
    }
}

TEST(UtilitiesNumbers, PrintingGoesThroughTheSharedScratchText)
{
    auto* utilities = Utilities::shareUtilities();
    EXPECT_STREQ(utilities->itoa(-42), "-42");
    // Copied into a string because the next call writes over the shared text. A caller that keeps
    // the bare pointer would see its content change.
    std::string copied = utilities->ltoa(5000000000L);
    EXPECT_EQ(copied, "5000000000");
    const char* scratch = utilities->format("%s-%d", "map", 7);
    EXPECT_STREQ(scratch, "map-7");
    // Compares the two addresses, not the characters, unlike the EXPECT_STREQ checks above.
    EXPECT_EQ(utilities->itoa(1), scratch) << "every call reuses one text";
}

TEST(UtilitiesRandom, EveryLaunchReplaysTheSameSequence)
{
    // Worked out by hand from the start state; a fresh generator is what every launch starts with.
    GameRandom launch;
    // These values pin the start state and the step together; a change to either breaks the list.
    for (int32_t expected : {650912267, 1456212200, 1795599105, 498552230, 890819559})
        EXPECT_EQ(launch.next(), expected);

    GameRandom again;
    for (int i = 0; i < 1000; ++i) {
        int32_t value = again.next();
        // The assertion is fatal so that a broken generator stops at its first negative value
        // instead of reporting up to a thousand failures.
        ASSERT_GE(value, 0);
    }
}

// Other tests may already have drawn from the shared generator, so fixed values cannot be expected
// here. The check relies on each result being the whole 31-bit state, which lets the next one be
// computed from it; nothing may draw in between.
TEST(UtilitiesRandom, SharedGeneratorFollowsTheSameRecurrence)
{
    int32_t previous = Utilities::random();
    int32_t next = Utilities::random();
    // Unsigned arithmetic makes the overflow wrap in a defined way, and the mask keeps the low 31
    // bits, so the result is never negative.
    uint32_t expected = (static_cast<uint32_t>(previous) * 1103515245u + 12345u) & 0x7FFFFFFFu;
    EXPECT_EQ(static_cast<uint32_t>(next), expected);
}

TEST(UtilitiesHash, Md5GivesLowerCaseHex)
{
    EXPECT_EQ(Utilities::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utilities::md5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // The explicit length keeps the zero byte in the text, which shows that the hash covers the
    // full size and does not end at the first zero.
    EXPECT_EQ(Utilities::md5(std::string("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
}

TEST(UtilitiesHash, TextHashIgnoresAsciiCaseAndStaysFixed)
{
    EXPECT_EQ(Utilities::getHashCodeByString("Player"), Utilities::getHashCodeByString("PLAYER"));
    EXPECT_NE(Utilities::getHashCodeByString("Player"), Utilities::getHashCodeByString("Players"));
    // The two bytes differ only in bit 0x20, just like an ASCII letter pair, so folding by that
    // bit alone would wrongly make them equal.
    EXPECT_NE(Utilities::getHashCodeByString("\xE9"), Utilities::getHashCodeByString("\xC9"))
        << "only ASCII letters fold";
    // Local saves are sealed with this hash of the device id: changing the values below makes
    // every existing save unreadable.
    EXPECT_EQ(Utilities::getHashCodeByString("unknow"), 1783930175);
    EXPECT_EQ(Utilities::getHashCodeByString("Player"), 2031127360);
    EXPECT_EQ(Utilities::getHashCodeByString(""), 480127751);
}

TEST(UtilitiesClock, ReadsTheInjectedClock)
{
    // The clock delivers milliseconds: getCurrentMicroseconds returns the value as it is, and
    // getCurrentSeconds divides it by 1000, which turns 1700000000123 into 1700000000.
    Utilities::setClock([] { return int64_t{1700000000123}; });
    EXPECT_EQ(Utilities::getCurrentMicroseconds(), 1700000000123);
    EXPECT_EQ(Utilities::getCurrentSeconds(), 1700000000);
    // The clock is shared, so leaving the fixed one in place would freeze time for later tests.
    Utilities::setClock(nullptr);
    EXPECT_GT(Utilities::getCurrentSeconds(), 1700000000) << "back on the wall clock";
}

// The tree is two levels deep on one side and has a sibling on the other, so a walk that stops at
// direct children or follows one branch only would fail.
TEST(UtilitiesNodes, PauseAndResumeReachTheWholeTree)
{
    auto root = engine::Node::create();
    auto child = engine::Node::create();
    auto grandChild = engine::Node::create();
    auto sibling = engine::Node::create();
    child->addChild(grandChild);
    root->addChild(child);
    root->addChild(sibling);
    const engine::Node* all[] = {root.get(), child.get(), grandChild.get(), sibling.get()};

    Utilities::pauseAllInNode(root);
    for (const auto* node : all) EXPECT_TRUE(node->isPaused());
    Utilities::resumeAllInNode(root);
    for (const auto* node : all) EXPECT_FALSE(node->isPaused());

    // Everything is running again at this point, so the paused state seen below comes from this
    // call alone: it spreads down to the grandchild but not up to the root.
    Utilities::pauseAllInNode(child);
    EXPECT_FALSE(root->isPaused());
    EXPECT_TRUE(grandChild->isPaused());
}

} // namespace
