// Stored text is UTF-8, and names others see hide nothing.
#include "app/text_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace server {
namespace {

TEST(TextRules, OnlyShortestFormUtf8IsValid)
{
    // The refused rows each break one rule: 0xff and 0xfe occur nowhere in UTF-8, c3 lacks its
    // second byte, c0 af and e0 80 af are overlong spellings of a slash, ed a0 80 is a surrogate,
    // f4 90 80 80 lies just past U+10FFFF, 80 has no lead byte, and the last is cut short.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"Holly", true},
        {"H\xc3\xb6lly", true},
        {"\xe2\x9d\x84", true},
        {"\xf0\x9f\x8e\x85", true},
        {"\xff\xfe", false},
        {"\xc3", false},
        {"\xc0\xaf", false},
        {"\xe0\x80\xaf", false},
        {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false},
        {"\x80", false},
        {"ok\xe2\x9d", false},
    };
    for (const auto& one : cases) EXPECT_EQ(isValidUtf8(one.text), one.valid) << one.text;
}

TEST(TextRules, NamesHoldNothingThatHidesOrReordersText)
{
    for (const char* hidden : {"\u202e", "\u202a", "\u2066", "\u200b", "\u200f", "\ufeff", "\u00ad", "\u061c", "\x1b",
                               "\x7f", "\u0085", "\u2028"})
        EXPECT_FALSE(isShowableName(std::string("Hol") + hidden + "ly")) << hidden;
    EXPECT_TRUE(isShowableName("H\xc3\xb6lly Berry \xe2\x9d\x84"));
    EXPECT_FALSE(isShowableName("\xff"));
    // The reordering mark is dropped, while the stray byte becomes U+FFFD, spelled ef bf bd.
    EXPECT_EQ(showableName("Hol\u202elly\xff!"), "Hollly\xef\xbf\xbd!");
}

} // namespace
} // namespace server
