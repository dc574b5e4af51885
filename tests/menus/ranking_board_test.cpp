// The ranking board's lists: global and friends, the cache and failed refreshes.
#include "menus/ranking_board.h"

#include <gtest/gtest.h>

#include <string>

#include "../services/facebook_test_support.h"
#include "engine/io/file_utils.h"
#include "engine/render/render_backend.h"
#include "engine/text/label.h"
#include "menus/list_rank_player.h"
#include "ui/picture_button.h"

namespace {

using facebook_support::kBaseUrl;

// Runs a RankingBoard against requests that wait until the test answers them. Opening the board
// puts the global list's request at tunnel index 0; a friend list takes two steps, first a
// Facebook call and then a tunnel request built from the ids in its answer. Tests deliver answers
// by index, so they decide when a reply comes and whether it fails. They then compare the rows in
// the table with the caches behind it.
class RankingBoardTest : public facebook_support::FacebookTest {
protected:
    // The board leaves its parent before the reference goes, and the base fixture is torn down
    // last. The null check is needed because a test may already have closed the board itself.
    void TearDown() override
    {
        if (board) board->removeFromParent();
        board.reset();
        FacebookTest::TearDown();
    }
    // The global request is sent while the board opens, so the player id and the Facebook login
    // must be set before this call if that request depends on them. Checks use EXPECT because
    // gtest's ASSERT macros cannot return from a function that has a result.
    RankingBoard* open()
    {
        board = engine::makeRef<RankingBoard>();
        EXPECT_TRUE(board->initWithSize(engine::Size(956, 478), nullptr));
        uiLayer()->addChild(board);
        return board.get();
    }
    size_t rows() const { return board->getList()->getRecordCount(); }
    // The query is passed with its own question mark, so an empty string gives the bare address.
    static std::string globalUrl(const std::string& query)
    {
        return std::string(kBaseUrl) + "/varn/get_rankingplayerdrimo.php" + query;
    }

    engine::RefPtr<RankingBoard> board;
};

TEST_F(RankingBoardTest, OpensOnTheGlobalListAndShowsItsRecords)
{
    // The space in the id shows that it is escaped: "g 42" has to arrive as g%2042.
    player()->setId("g 42");
    open();
    ASSERT_EQ(tunnel.size(), 1u);
    EXPECT_EQ(tunnel[0].url, globalUrl("?player_id=g%2042"));
    EXPECT_EQ(tunnel[0].body, "");
    EXPECT_EQ(board->getTab(), RankingBoard::kTabGlobal);
    // A star ends each record and an ampersand separates its fields, so two stars give two records
    // and the last one opens no third.
    answerTunnel(0, true, "player_id=1&round=3*player_id=2&round=1*");
    EXPECT_EQ(rows(), 2u);
    EXPECT_EQ(board->getGlobalCache().size(), 2u);
}

TEST_F(RankingBoardTest, WithoutAnIdTheGlobalListIsAskedForPlainly)
{
    open();
    ASSERT_EQ(tunnel.size(), 1u);
    EXPECT_EQ(tunnel[0].url, globalUrl(""));
}

TEST_F(RankingBoardTest, SwitchingBackToGlobalShowsTheCacheWithoutFetching)
{
    open();
    answerTunnel(0, true, "player_id=1&round=3*");
    board->selectTab(RankingBoard::kTabFriend);
    EXPECT_EQ(rows(), 0u) << "no Facebook session, no friends";
    EXPECT_TRUE(facebook->apiCalls.empty());
    EXPECT_FALSE(board->getList()->getOnlineLabel()->isVisible());
    board->selectTab(RankingBoard::kTabGlobal);
    // The count is still the one request from opening, so the row that comes back was filled from
    // the cache.
    EXPECT_EQ(tunnel.size(), 1u);
    EXPECT_EQ(rows(), 1u);
    EXPECT_TRUE(board->getList()->getOnlineLabel()->isVisible());
}

TEST_F(RankingBoardTest, FailedRefreshLeavesTheTableEmptyAndTheCacheAsItWas)
{
    open();
    answerTunnel(0, true, "player_id=1&round=3*");
    // The button is passed to its own callback as the sender. The refresh sends a second request,
    // which becomes index 1.
    board->getRefreshButton()->callbackClick(board->getRefreshButton());
    ASSERT_EQ(tunnel.size(), 2u);
    answerTunnel(1, false, "");
    // The table and the cache part ways here: the rows are gone after the failure, while the
    // record from the first answer is still cached.
    EXPECT_EQ(rows(), 0u);
    EXPECT_EQ(board->getGlobalCache().size(), 1u);
}

TEST_F(RankingBoardTest, FriendsAreAskedForWithTheirFacebookIds)
{
    facebook->loggedIn = true;
    player()->setFb_Id("55");
    open();
    board->selectTab(RankingBoard::kTabFriend);
    ASSERT_EQ(facebook->apiCalls.size(), 1u);
    EXPECT_EQ(facebook->apiCalls[0].path, "me/friends");
    // Call 0 is still unanswered while the tabs change, so coming back to the friends must not
    // start a second one.
    board->selectTab(RankingBoard::kTabGlobal);
    board->selectTab(RankingBoard::kTabFriend);
    EXPECT_EQ(facebook->apiCalls.size(), 1u) << "one friend request at a time";
    // The middle friend has no id. It is not skipped but leaves an empty place between two commas
    // in the list sent on.
    ASSERT_TRUE(facebook->answerApi(0, R"({"data": [{"id": "1"}, {"name": "x"}, {"id": "3"}]})"));
    ASSERT_EQ(tunnel.size(), 2u);
    EXPECT_EQ(tunnel[1].url, std::string(kBaseUrl) + "/varn/get_rankingplayerdrimo_by_arrayfb.php");
    // Form-encoded, the commas arrive as commas: "55,1,,3".
    EXPECT_EQ(tunnel[1].body, "array_fb=55,1%2C%2C3");
    answerTunnel(1, true, "player_id=1&round=2*");
    EXPECT_EQ(rows(), 1u);
    EXPECT_EQ(board->getFriendCache().size(), 1u);
}

TEST_F(RankingBoardTest, BrokenFriendListsLetALaterRefreshTryAgain)
{
    facebook->loggedIn = true;
    open();
    board->selectTab(RankingBoard::kTabFriend);
    // One answer is not JSON at all, the other is valid JSON without "data". Both must end the
    // running friend request, or the refresh that follows would be held back as a second one.
    for (const char* answer : {"not json", R"({"other": 1})"}) {
        ASSERT_TRUE(facebook->answerApi(0, answer)) << answer;
        board->refreshData();
    }
    // One call from choosing the tab and one from each of the two refreshes: 1 + 2 = 3.
    EXPECT_EQ(facebook->apiCalls.size(), 3u);
    EXPECT_EQ(tunnel.size(), 1u) << "only the global list was ever asked for";
}

TEST_F(RankingBoardTest, APlayerWithoutFriendsStillSeesTheirOwnTime)
{
    facebook->loggedIn = true;
    player()->setFb_Id("55");
    open();
    board->selectTab(RankingBoard::kTabFriend);
    // An empty list is a valid answer, unlike a broken one: the second request still goes out,
    // with the player's own id and no trailing comma.
    ASSERT_TRUE(facebook->answerApi(0, R"({"data": []})"));
    ASSERT_EQ(tunnel.size(), 2u);
    EXPECT_EQ(tunnel[1].body, "array_fb=55");
    answerTunnel(1, true, "player_id=2&fb_id=55&round=4*");
    EXPECT_EQ(rows(), 1u);
}

TEST_F(RankingBoardTest, FriendAnswerAfterTheBoardClosedIsDropped)
{
    facebook->loggedIn = true;
    open();
    board->selectTab(RankingBoard::kTabFriend);
    // Both the parent and the fixture let go of the board while its friend call is open. The late
    // answer must neither reach a closed board nor send the request for friend times.
    board->removeFromParent();
    board.reset();
    ASSERT_TRUE(facebook->answerApi(0, R"({"data": [{"id": "1"}]})"));
    EXPECT_EQ(tunnel.size(), 1u);
}

TEST_F(RankingBoardTest, DrawsItsRowsOnTheBoard)
{
    player()->setId("2");
    open();
    // Centres the board on the 960 by 640 screen: (960 - 956) / 2 = 2 and (640 - 478) / 2 = 81.
    board->setPosition(2, 81);
    answerTunnel(0, true,
                 "player_id=1&fb_id=&player_name=Jo_Ann&round=12&time_create=1000&time_play=125*"
                 "player_id=2&fb_id=&player_name=Norrik&round=9&time_create=-1&time_play=61*"
                 "player_id=3&fb_id=&player_name=Holly&round=4&time_create=1000&time_play=-1*");
    steps(1);
    auto renderer = engine::createOffscreenRenderer(960, 640);
    renderer->setDesignSize(engine::Size(960, 640));
    auto draw = [&] {
        engine::Director::getInstance().drawScene(*renderer);
        return renderer->readPixels();
    };
    const engine::RgbaImage shown = draw();
    EXPECT_TRUE(renderer->savePng(engine::FileUtils::getInstance().getWritablePath() + "ranking_board.png"));
    // Hiding the list and drawing again leaves the rest of the scene as it was, so pixels that
    // differ between the two images belong to the list.
    board->getList()->setVisible(false);
    const engine::RgbaImage hidden = draw();
    // The rows sit under the header, in the upper part of the table.
    int differing = 0;
    for (int y = 300; y < 420; ++y)
        for (int x = 40; x < 900; ++x) {
            // Points count y from the bottom but the image stores its top row first, four bytes to
            // a pixel. For y = 300 and x = 40 the row is 339, and the offset is (339 * 960 + 40) *
            // 4 = 1301920.
            const size_t at = (size_t(640 - 1 - y) * 960 + size_t(x)) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(shown.rgba[at + c]) - int(hidden.rgba[at + c]));
            // Red, green and blue differences are added up and alpha is left out. A sum of 30 or
            // less is treated as no visible change.
            if (d > 30) ++differing;
        }
    // The region has 860 * 120 = 103200 pixels, so more than 25800 of them, a quarter, must
    // change.
    EXPECT_GT(differing, 860 * 120 / 4) << "the rows show where the table is";
}

} // namespace
