// Ranking rows read from the server's answers: fields, order, badges and unknown values.
#include <gtest/gtest.h>

#include <string>

#include "menus/data_rank_player.h"

namespace {

// The rank comes from the index given to create, counted from 0, so the first row reads "1".
// Underscores in the name become spaces, and 125 seconds are 2 * 60 + 5, shown as "02:05".
TEST(RankingDataTest, OneRecordAnswerGivesOneFullRow)
{
    const auto records =
        DataRankPlayer::splitAnswer("player_id=7&fb_id=&player_name=Jo_Ann&round=12&time_create=1000&time_play=125*");
    ASSERT_EQ(records.size(), 1u);
    auto row = DataRankPlayer::create(0, records[0]);
    EXPECT_EQ(row->playerId, "7");
    EXPECT_EQ(row->rankText(), "1");
    EXPECT_EQ(row->badgeIndex(), 0);
    EXPECT_EQ(row->nameText(), "Jo Ann");
    EXPECT_EQ(row->roundText(), "12");
    EXPECT_EQ(row->playTimeText(), "02:05");
    // The record is 3 days and 5 seconds old, and the part of a day left over is dropped.
    EXPECT_EQ(row->createdText(1000 + 3 * 86400 + 5), "3d ago");
    EXPECT_EQ(row->pictureUrl(61, 42), "") << "no Facebook id keeps the default picture";
}

TEST(RankingDataTest, RecordsKeepTheServersOrder)
{
    // The rows are in no order of their ids, so sorting them would show. Position alone decides
    // the rank.
    const auto records = DataRankPlayer::splitAnswer("player_id=b&round=1*player_id=a&round=2*");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(DataRankPlayer::create(0, records[0])->playerId, "b");
    EXPECT_EQ(DataRankPlayer::create(1, records[1])->rankText(), "2");
}

// The first three ranks have a badge each, ranks 4 to 9 share badge 3, and from index 9 on there
// is none, given as -1. The cases sit on both sides of each of these edges.
TEST(RankingDataTest, BadgesForTheTopNineOnly)
{
    const struct {
        int index;
        int badge;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {8, 3}, {9, -1}, {40, -1}};
    for (const auto& c : cases) {
        auto row = DataRankPlayer::create(c.index, {});
        EXPECT_EQ(row->badgeIndex(), c.badge) << "rank " << c.index + 1;
    }
}

// A field that is -1 and one that is absent read the same. The age is 190 - 100 = 90 seconds,
// which gives one full minute.
TEST(RankingDataTest, UnknownValuesShowNotAvailable)
{
    const struct {
        const char* record;
        const char* round;
        const char* playTime;
        const char* created;
    } cases[] = {
        {"round=-1&time_play=5&time_create=100", "N/A", "00:05", "1m ago"},
        {"round=3&time_play=-1&time_create=100", "3", "N/A", "1m ago"},
        {"round=3&time_play=5&time_create=-1", "3", "00:05", "N/A"},
        {"player_id=1", "N/A", "N/A", "N/A"},
    };
    for (const auto& c : cases) {
        // These records have no closing star, and one record must still come out.
        const auto records = DataRankPlayer::splitAnswer(c.record);
        ASSERT_EQ(records.size(), 1u) << c.record;
        auto row = DataRankPlayer::create(0, records[0]);
        EXPECT_EQ(row->roundText(), c.round) << c.record;
        EXPECT_EQ(row->playTimeText(), c.playTime) << c.record;
        EXPECT_EQ(row->createdText(100 + 90), c.created) << c.record;
    }
}

TEST(RankingDataTest, PictureOfTheFacebookIdStaysOnePath)
{
    auto row = DataRankPlayer::create(0, {{"fb_id", "55"}});
    const std::string url = row->pictureUrl(61, 42);
    EXPECT_NE(url.find("/55/picture?width=61&height=42"), std::string::npos) << url;
    // Slashes and the question mark are escaped, so an odd id can neither add path steps nor start
    // the query early.
    EXPECT_NE(DataRankPlayer::facebookPictureUrl("1/../x?y", 61, 42).find("/1%2F..%2Fx%3Fy/picture?"),
              std::string::npos);
}

// The column positions are shared values outside any row, and they keep the last width set, here
// 400. Whoever depends on them has to set the width first, as the list tests do.
TEST(RankingDataTest, ColumnsFollowTheBoardWidth)
{
    const struct {
        float width;
        float right;
        float name;
    } cases[] = {{960, 200, 280}, {400, 100, 20}};
    for (const auto& c : cases) {
        setRankColumnsForWidth(c.width);
        EXPECT_FLOAT_EQ(A_TIMEPLAY_RIGHT, c.right) << c.width;
        EXPECT_FLOAT_EQ(A_VOTE_RIGHT, c.right) << c.width;
        EXPECT_FLOAT_EQ(A_FILENAME_LEFT, c.name) << c.width;
    }
}

} // namespace
