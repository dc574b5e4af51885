// Play-time texts: splitting into units and the words of each language.
#include <gtest/gtest.h>

#include <string>

#include "core/string_in_game.h"
#include "core/time_info.h"
#include "core/utilities.h"

namespace {

// A larger unit is taken out only when more than one whole unit of it is left. 90000 s gives 1 day
// and leaves 3600 s, which is not above an hour, so it stays as 60 minutes and hours read 0.
TEST(TimeInfo, SplitsKeepOneWholeUnitInTheSmallerUnit)
{
    const struct {
        int32_t total;
        int32_t days, hours, minutes;
        // Seconds are a float, but the cases hold small whole numbers, which a float stores
        // exactly, so a plain equality check works.
        float seconds;
    } cases[] = {
        {0, 0, 0, 0, 0},         {59, 0, 0, 0, 59},     {60, 0, 0, 0, 60},   {61, 0, 0, 1, 1},
        {3600, 0, 0, 60, 0},     {3601, 0, 1, 0, 1},    {86400, 0, 24, 0, 0}, {90000, 1, 0, 60, 0},
        {90061, 1, 1, 1, 1},     {8 * 86400, 8, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        TimeInfo time;
        time.setSecondFull(c.total);
        EXPECT_EQ(time.getDays(), c.days);
        EXPECT_EQ(time.getHours(), c.hours);
        EXPECT_EQ(time.getMinutes(), c.minutes);
        EXPECT_EQ(time.getSeconds(), c.seconds);
    }
}

// Hours and days fold into the minutes: 90061 s is 1440 + 60 + 1 minutes and 1 second, hence
// "1501:01". Both fields are padded to two digits, and minutes may grow wider.
TEST(TimeInfo, MinutesAndSecondsText)
{
    const struct {
        int32_t total;
        const char* expected;
    } cases[] = {
        {60, "00:60"},   {61, "01:01"},    {3600, "60:00"},  {303, "05:03"},
        {7507, "125:07"}, {0, "00:00"},     {86400, "1440:00"}, {90061, "1501:01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        TimeInfo time;
        time.setSecondFull(c.total);
        EXPECT_EQ(time.getString2(), c.expected);
    }
}

// Only the largest unit in use is printed and the rest is dropped, so 90000 s reads "1d" without
// its 60 minutes. Weeks start above 7 days and months above 28, so 29 days already give "1mo".
TEST(TimeInfo, OneUnitText)
{
    const struct {
        int32_t total;
        const char* expected;
    } cases[] = {
        {45, "45s"},         {60, "60s"},         {61, "1m"},           {3600, "60m"},
        {3601, "1h"},        {86400, "24h"},      {90000, "1d"},        {7 * 86400 + 1, "7d"},
        {8 * 86400, "1w"},   {28 * 86400, "4w"},  {29 * 86400, "1mo"},  {60 * 86400, "2mo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        TimeInfo time;
        time.setSecondFull(c.total);
        EXPECT_EQ(time.getString5(), c.expected);
    }
}

TEST(TimeInfo, UnitWordsFollowTheLanguageFlag)
{
    auto* strings = StringInGame::sharedStringInGame();
    EXPECT_EQ(strings->getLanguage(), StringInGame::kEnglish);
    TimeInfo time;
    time.setSecondFull(29 * 86400);
    strings->setLanguage(StringInGame::kVietnamese);
    EXPECT_EQ(time.getString5(), "1tháng");
    EXPECT_STREQ(strings->getTimeUnit(TimeUnit::Week), "tuần");
    // The language lives in a shared object, so it must go back to English or later tests in the
    // same run would read Vietnamese words.
    strings->setLanguage(StringInGame::kEnglish);
    EXPECT_EQ(time.getString5(), "1mo");
}

TEST(TimeInfo, UtilitiesHandsOutOneSharedHelper)
{
    auto* helper = Utilities::shareUtilities()->getTimeHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper, Utilities::shareUtilities()->getTimeHelper());
}

} // namespace
