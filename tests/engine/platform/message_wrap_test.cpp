/*
 * Checks the message box word wrapper with a table of small inputs and exact outputs, then with
 * one long message whose line breaks are not spelled out.
 */
#include "platform/message_wrap.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(MessageWrap, BreaksBetweenWordsAndKeepsTheTextsOwnLines)
{
    struct Case {
        const char* text;
        size_t columns;
        const char* expected;
    };
    // At 9 columns "one two" takes 7 and adding "three" would need 13, so it breaks; "three four"
    // needs 10 and breaks too.
    const Case cases[] = {
        {"short", 20, "short"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"first line\nsecond", 40, "first line\nsecond"},
        {"a unbreakablewordlongerthanaline b", 8, "a\nunbreakablewordlongerthanaline\nb"},
        // Characters, not bytes: five two-byte letters fit a line of five.
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 x", 5, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\nx"},
        {"", 10, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::wrapForMessageBox(c.text, c.columns), c.expected) << c.text;
}

TEST(MessageWrap, ALongStartFailureFitsTheBoxLineByLine)
{
    const std::string text =
        "The picture atlas cannot be read (the frame index is damaged). The game files may be damaged, or the "
        "texture_key setting does not match the key the atlas was packed with.";
    std::istringstream lines(engine::wrapForMessageBox(text));
    std::string line, joined;
    int count = 0;
    while (std::getline(lines, line)) {
        // size() counts bytes, which equals characters here because the text is plain ASCII.
        EXPECT_LE(line.size(), 64u) << line;
        joined += (count++ ? " " : "") + line;
    }
    EXPECT_GT(count, 2);
    // Rejoining with single spaces restores the text only if each break replaced exactly one space
    // and split no word.
    EXPECT_EQ(joined, text);
}

} // namespace
