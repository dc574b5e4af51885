// The round progress record: the save layouts, best times and unlocking.
#include <gtest/gtest.h>

#include <memory>

#include "menus/round_progress.h"

namespace {

struct Saved {
    int version;  // -1: no "ver" entry
    int unlock;   // -1: no "unlock" entry
    int32_t timeOfUnlocked;
};

std::unique_ptr<base::Dictionary> dictionaryOf(const Saved& saved)
{
    auto dictionary = std::make_unique<base::Dictionary>();
    if (saved.version >= 0) dictionary->setIntegerForKey("ver", saved.version);
    if (saved.unlock >= 0) dictionary->setIntegerForKey("unlock", saved.unlock);
    if (saved.timeOfUnlocked != 0) {
        const std::string key = "round_" + std::to_string(saved.unlock);
        dictionary->setLongForKey(key.c_str(), saved.timeOfUnlocked);
    }
    return dictionary;
}

TEST(RoundProgressTest, ReadsTheUnlockedRoundOfEverySaveLayout)
{
    const struct {
        Saved saved;
        int unlocked;
    } cases[] = {
        {{-1, -1, 0}, 0},     // fresh install
        {{3, 5, 0}, 5},       // current layout: the entry is the unlocked round itself
        {{3, 5, 4000}, 5},    //   a time there means nothing more
        {{2, 4, 4000}, 5},    // older layout: a finished last round opens the next one
        {{2, 4, 0}, 4},       //   an unfinished one does not
        {{-1, 6, 300}, 7},    // no version at all reads as an older save
        {{2, 13, 300}, 13},   // nothing opens past the last round
        {{3, 40, 0}, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ver " << c.saved.version << " unlock " << c.saved.unlock << " time "
                                        << c.saved.timeOfUnlocked);
        RoundProgress progress(dictionaryOf(c.saved));
        EXPECT_EQ(progress.getUnlockedRound(), c.unlocked);
        EXPECT_EQ(progress.getSelectedRound(), c.unlocked);
    }
    RoundProgress nothing(nullptr);
    EXPECT_EQ(nothing.getUnlockedRound(), 0);
}

TEST(RoundProgressTest, KeepsTheBestTimeOnlyWhenFaster)
{
    RoundProgress progress(nullptr);
    const struct {
        int32_t played;
        int32_t oldBest;
        int32_t best;
        bool newRecord;
    } plays[] = {
        {5000, 0, 5000, true},   // first finish
        {5200, 5000, 5000, false},
        {5000, 5000, 5000, false}, // a tie is no record
        {4999, 5000, 4999, true},
    };
    for (const auto& p : plays) {
        SCOPED_TRACE(p.played);
        const RoundProgress::Finish finish = progress.recordTime(3, p.played);
        EXPECT_EQ(finish.oldBest, p.oldBest);
        EXPECT_EQ(finish.best, p.best);
        EXPECT_EQ(finish.newRecord, p.newRecord);
        EXPECT_EQ(progress.getBestTime(3), p.best);
    }
    EXPECT_EQ(progress.getBestTime(2), 0) << "other rounds keep their own times";
}

TEST(RoundProgressTest, WinningTheFrontierRoundUnlocksTheNextAndAReplayDoesNot)
{
    RoundProgress progress(dictionaryOf({3, 7, 0}));
    ASSERT_TRUE(progress.selectRound(3));
    progress.advancePast(3);
    EXPECT_EQ(progress.getUnlockedRound(), 7);
    EXPECT_EQ(progress.getSelectedRound(), 4);

    ASSERT_TRUE(progress.selectRound(7));
    progress.advancePast(7);
    EXPECT_EQ(progress.getUnlockedRound(), 8);
    EXPECT_EQ(progress.getSelectedRound(), 8);

    EXPECT_FALSE(progress.selectRound(9)) << "a locked round cannot be chosen";
    EXPECT_FALSE(progress.selectRound(-1));
    EXPECT_EQ(progress.getSelectedRound(), 8);

    RoundProgress finished(dictionaryOf({3, 13, 0}));
    finished.advancePast(13);
    EXPECT_EQ(finished.getUnlockedRound(), 13);
    EXPECT_EQ(finished.getSelectedRound(), 13);
}

TEST(RoundProgressTest, ASaveCarriesTheCurrentLayoutAndTheTimes)
{
    auto old = dictionaryOf({2, 4, 4000});
    old->setLongForKey("round_5", 3000);
    RoundProgress progress(std::move(old));
    ASSERT_EQ(progress.getUnlockedRound(), 5);
    const base::Dictionary& saved = progress.prepareForSave();
    EXPECT_EQ(saved.getIntegerForKey("ver", -1), 3);
    EXPECT_EQ(saved.getIntegerForKey("unlock", -1), 5);
    EXPECT_EQ(saved.getLongForKey("round_4", 0), 4000);

    // Read back, the unlocked round stays where it was instead of moving on once more.
    auto again = std::make_unique<base::Dictionary>(saved);
    EXPECT_EQ(RoundProgress(std::move(again)).getUnlockedRound(), 5);
}

TEST(RoundProgressTest, RoundsPlayTheirOwnMaps)
{
    EXPECT_EQ(RoundProgress::getPathByIndext(0), "Main");
    EXPECT_EQ(RoundProgress::getPathByIndext(1), "Map1");
    EXPECT_EQ(RoundProgress::getPathByIndext(13), "Map13");
}

} // namespace
