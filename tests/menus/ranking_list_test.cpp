// The ranking table's cells and the live banners of rounds just passed.
#include "menus/list_rank_player.h"

#include <gtest/gtest.h>

#include <string>

#include "../ui/ui_controller_support.h"
#include "core/utilities.h"
#include "data/data.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "net/my_char.h"
#include "net/server_requests.h"

namespace {

// Feeds the ranking table the same text a server answer holds and reads the finished cells back,
// label by label. The banner tests go another way: they post a network result through the
// notification manager and count what the controller has queued. The list has to exist for both,
// since it fills the cells and announces the rounds.
class RankingListTest : public ui_support::ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The columns are set for a board 956 wide before the list is built; the list itself is 18
        // narrower.
        setRankColumnsForWidth(956);
        list = engine::makeRef<ListRankPlayer>();
        ASSERT_TRUE(list->initWith(engine::Size(938, 354)));
        uiLayer()->addChild(list);
    }
    void TearDown() override
    {
        list->removeFromParent();
        list.reset();
        ControllerTest::TearDown();
    }

    // Old records go first and the table reloads last, once all the new ones are in. A record's
    // place in the answer becomes its index, and the rank shown is one higher.
    void show(const std::string& answer)
    {
        list->clearData();
        const auto records = DataRankPlayer::splitAnswer(answer);
        for (size_t i = 0; i < records.size(); ++i)
            list->addData(DataRankPlayer::create(static_cast<int>(i), records[i]).get());
        list->reloadData();
    }
    // Gives null when the table returns no cell for the index or one of another type, so check the
    // result after scrolling.
    CellRankPlayer* row(ptrdiff_t i) const
    {
        return dynamic_cast<CellRankPlayer*>(list->getTableView()->cellAtIndex(i));
    }
    // The fields are written in the order in which the receiver reads them: id, a second string,
    // name, round, seconds. Moving one would shift those behind it. The record and the result both
    // live until the post has returned.
    static void postPassRound(const std::string& playerId, int round, long long seconds)
    {
        auto result = engine::makeRef<DataRequestResult>();
        result->kind = 9;
        result->success = true;
        base::Data record;
        record.writeUTF(playerId);
        record.writeUTF("");
        record.writeUTF("Jo Ann");
        record.writeInt32(round);
        record.writeLong64(seconds);
        result->setDataRaw(record.getRaw(), record.getLenght());
        NotificationManager::shareNotificationManager()->postNotification(NOTIFY_DATA_RESPONSE, result.get());
    }
    // A banner is either on the notification node or still waiting its turn. Adding both counts
    // finds a new one even while another is showing.
    size_t bannersQueued() const
    {
        return controller->getNotificationNode()->getChildren().size() + controller->getPendingNotificationCount();
    }

    engine::RefPtr<ListRankPlayer> list;
};

TEST_F(RankingListTest, OneRecordGivesOneFullRow)
{
    // The extra 100 seconds put the time just past the third full day, so a clock tick during the
    // test cannot change "3d ago".
    const std::string created = std::to_string(Utilities::getCurrentSeconds() - 3 * 86400 - 100);
    show("player_id=7&fb_id=&player_name=Jo_Ann&round=12&time_create=" + created + "&time_play=125*");
    ASSERT_EQ(list->getTableView()->getCellsOnShow(), 1u);
    CellRankPlayer* r = row(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getRankLabel()->getString(), "1");
    EXPECT_TRUE(r->getBadge(0)->isVisible());
    EXPECT_FALSE(r->getBadge(3)->isVisible());
    EXPECT_EQ(r->getNameLabel()->getString(), "Jo Ann");
    EXPECT_EQ(r->getRoundLabel()->getString(), "12");
    // 125 seconds are 2 * 60 + 5, shown as 02:05.
    EXPECT_EQ(r->getTimePlayLabel()->getString(), "02:05");
    EXPECT_EQ(r->getCreatedLabel()->getString(), "3d ago");
}

TEST_F(RankingListTest, BadgesFollowTheRankAndTheNumberMovesUpWithoutOne)
{
    std::string answer;
    // Twelve records reach past rank 10, which the second half of the test needs.
    for (int i = 0; i < 12; ++i) answer += "player_id=" + std::to_string(i) + "&round=1*";
    show(answer);
    list->getTableView()->setScroll(0);
    const struct {
        ptrdiff_t index;
        int badge;
        float rankY;
    } cases[] = {{0, 0, 17}, {2, 2, 17}, {3, 3, 17}};
    for (const auto& c : cases) {
        ASSERT_NE(row(c.index), nullptr) << c.index;
        // Exactly one badge may show, the one named by the case; index 3, rank 4, uses the fourth.
        for (int b = 0; b < 4; ++b) EXPECT_EQ(row(c.index)->getBadge(b)->isVisible(), b == c.badge) << c.index;
        EXPECT_EQ(row(c.index)->getRankLabel()->getPositionY(), c.rankY);
    }
    // Index 9 is looked up after scrolling to the end, where its cell is on show. Without a badge
    // its number stands at 26 instead of 17.
    list->getTableView()->setScroll(list->getTableView()->getMaxScroll());
    ASSERT_NE(row(9), nullptr);
    for (int b = 0; b < 4; ++b) EXPECT_FALSE(row(9)->getBadge(b)->isVisible()) << "rank 10 has no badge";
    EXPECT_EQ(row(9)->getRankLabel()->getString(), "10");
    EXPECT_EQ(row(9)->getRankLabel()->getPositionY(), 26);
}

TEST_F(RankingListTest, OwnRowIsLighter)
{
    // The own id is set before the rows are filled, because it decides which of them gets the
    // lighter colour.
    controller->getMyChar()->setId("8");
    show("player_id=7&round=1*player_id=8&round=2*");
    EXPECT_EQ(row(1)->getBackground()->getColor(), (engine::Color3B{220, 220, 220}));
    EXPECT_EQ(row(0)->getBackground()->getColor(), (engine::Color3B{155, 151, 161}));
}

TEST_F(RankingListTest, AnotherPlayersRoundIsAnnouncedButNotOurOwn)
{
    controller->getMyChar()->setId("8");
    // Comparing with a count taken beforehand keeps the test independent of banners that are
    // already queued.
    const size_t before = bannersQueued();
    postPassRound("8", 3, 61);
    EXPECT_EQ(bannersQueued(), before);
    // Round 0 is the tutorial and is announced like the others.
    postPassRound("9", 0, 61);
    EXPECT_EQ(bannersQueued(), before + 1);
    EXPECT_TRUE(loggedContaining("D_DRIMO_PASS_ROUND round"));
    EXPECT_FALSE(loggedContaining("=[9]")) << "no player id in the log";
}

TEST(RankingBannerTextTest, TutorialAndRounds)
{
    // Round 0 chooses the tutorial sentence, any other round here names its number. 65 seconds
    // become 01:05, and 5 seconds keep their leading zeros as 00:05.
    EXPECT_EQ(ListRankPlayer::passRoundText("Jo", 0, 65), "Jo\nHad completed tutorial with time 01:05");
    EXPECT_EQ(ListRankPlayer::passRoundText("Jo", 4, 5), "Jo\nPass round 4 with time 00:05");
}

} // namespace
