// The game store: Facebook players, login tickets kept as hashes, and their expiry.
#include "game/game_store.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game_test_support.h"

namespace server::testing {
namespace {

// Runs on the base fixture's database and on its clock, which tests move through now.
class GameStoreTest : public GameDatabaseTest {
protected:
    // Gives the id of the player with that Facebook id, or 0 after recording a failure. Asking
    // again for a known id also sets its name, to "Someone" when none is given.
    std::int64_t playerId(const std::string& facebookId, const std::string& name = "Someone") {
        const auto player = store.playerForFacebook({facebookId, name});
        EXPECT_TRUE(player);
        return player ? player->id : 0;
    }

    // Built together with the fixture, before SetUp runs, so the base class must have opened db in
    // its constructor.
    GameStore store{*db, clock()};
};

TEST_P(GameStoreTest, AFacebookUserIsOnePlayerWhoseNameFollowsFacebook) {
    const auto first = store.playerForFacebook({"1001", "Ann"});
    const auto again = store.playerForFacebook({"1001", "Ann Lee"});
    const auto other = store.playerForFacebook({"1002", "Bo"});
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(first->id, again->id);
    EXPECT_NE(first->id, other->id);
    EXPECT_EQ(store.player(first->id)->name, "Ann Lee");
    EXPECT_EQ(store.player(first->id)->facebookId, "1001");
    EXPECT_FALSE(store.player(other->id + 100));
    // An empty Facebook id makes no player; otherwise everyone without one would share a single
    // account.
    EXPECT_FALSE(store.playerForFacebook({"", "Nobody"}));
}

TEST_P(GameStoreTest, ATicketLogsInItsOwnPlayerUntilItExpires) {
    const std::int64_t ann = playerId("1001");
    const std::int64_t bo = playerId("1002");
    const auto annTicket = store.issueTicket(ann);
    const auto boTicket = store.issueTicket(bo);
    ASSERT_TRUE(annTicket && boTicket);
    EXPECT_NE(*annTicket, *boTicket);
    EXPECT_EQ(store.playerForTicket(*annTicket), ann);
    EXPECT_EQ(store.playerForTicket(*boTicket), bo);
    EXPECT_FALSE(store.playerForTicket(""));
    // A ticket that lacks its first character must not match; the whole text counts.
    EXPECT_FALSE(store.playerForTicket(annTicket->substr(1)));

    // One second before its lifetime ends the ticket still works; at exactly the lifetime it does
    // not.
    now += GameStore::kTicketLifetimeSeconds - 1;
    EXPECT_EQ(store.playerForTicket(*annTicket), ann);
    now += 1;
    EXPECT_FALSE(store.playerForTicket(*annTicket));
}

TEST_P(GameStoreTest, AFacebookNameIsStoredWithoutWhatHidesOrReordersText)
{
    // The two hidden characters vanish and the stray byte becomes U+FFFD, so cleaning happens when
    // the name is stored and readers get it ready to show.
    const auto player = store.playerForFacebook({"1001", "Ann\u202e\u200bLee\xff"});
    ASSERT_TRUE(player);
    EXPECT_EQ(store.player(player->id)->name, "AnnLee\xef\xbf\xbd");
}

TEST_P(GameStoreTest, ANewTicketRetiresThePlayersOlderOnes)
{
    const std::int64_t ann = playerId("1001");
    const std::int64_t bo = playerId("1002");
    const auto first = store.issueTicket(ann);
    // Bo's ticket is issued between Ann's two, so if a new ticket retired all earlier ones and not
    // just the player's own, the last check would fail.
    const auto boTicket = store.issueTicket(bo);
    const auto second = store.issueTicket(ann);
    ASSERT_TRUE(first && second && boTicket);
    EXPECT_FALSE(store.playerForTicket(*first));
    EXPECT_EQ(store.playerForTicket(*second), ann);
    EXPECT_EQ(store.playerForTicket(*boTicket), bo);
}

TEST_P(GameStoreTest, TicketsAreKeptOnlyAsHashes) {
    const auto ticket = store.issueTicket(playerId("1001"));
    ASSERT_TRUE(ticket);
    const SqlResult stored = db->query("SELECT ticket_hash FROM game_login_tickets");
    ASSERT_TRUE(stored) << stored.error;
    ASSERT_EQ(stored.rows.size(), 1u);
    // Checked both ways round, so neither text may contain the other: a stored ticket with
    // something added to it would fail as well.
    EXPECT_EQ(stored.rows[0].text(0).find(*ticket), std::string::npos);
    EXPECT_EQ(ticket->find(stored.rows[0].text(0)), std::string::npos);
}

TEST_P(GameStoreTest, ExpiredTicketsLeaveWhenNewOnesCome) {
    const std::int64_t ann = playerId("1001");
    ASSERT_TRUE(store.issueTicket(ann));
    // The first ticket has just reached its end. One row is left after the second is issued, so
    // old rows do not pile up.
    now += GameStore::kTicketLifetimeSeconds;
    ASSERT_TRUE(store.issueTicket(ann));
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM game_login_tickets").rows.at(0).integer(0), 1);
}

TEST_P(GameStoreTest, FilesKeepEveryByteAndTheLastVersion) {
    // The zero bytes at the start and in the middle would cut the data short if it were handled as
    // a C string anywhere on the way.
    const Blob first = {0, 1, 2, 0, 255};
    const Blob second = {9};
    EXPECT_FALSE(store.loadFile("varnuser/7"));
    ASSERT_TRUE(store.saveFile("varnuser/7", first));
    EXPECT_EQ(store.loadFile("varnuser/7"), first);
    ASSERT_TRUE(store.saveFile("varnuser/7", second));
    EXPECT_EQ(store.loadFile("varnuser/7"), second);
    EXPECT_FALSE(store.loadFile("varnuser/8"));
}

TEST_P(GameStoreTest, ARoundKeepsEachPlayersLowestTime) {
    const std::int64_t ann = playerId("1001");
    EXPECT_EQ(store.submitScore(ann, 3, 50), ScoreOutcome::NewBest);
    EXPECT_EQ(store.submitScore(ann, 3, 60), ScoreOutcome::NotBetter);
    // An equal time is no improvement, so repeating a result does not renew the date of the best
    // one.
    EXPECT_EQ(store.submitScore(ann, 3, 50), ScoreOutcome::NotBetter);
    now += 10;
    EXPECT_EQ(store.submitScore(ann, 3, 40), ScoreOutcome::NewBest);
    const auto ranking = store.roundRanking(3);
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(ranking[0].timePlay, 40);
    // The date belongs to the best time: it is that of the 40, set 10 seconds after the 50.
    EXPECT_EQ(ranking[0].timeCreate, now.load());
    // Four submissions leave one row, because a better time replaces the row for that player and
    // round.
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM game_scores").rows.at(0).integer(0), 1);
}

struct RefusedScore {
    const char* name;
    int round;
    std::int64_t time;
};

// A plain test on SQLite alone, with a database, a connection and a fixed clock of its own, as it
// does not use the parameterized fixture.
TEST(GameStoreRefusals, ScoresOutsideTheRoundsOrWithoutTimeAreRefused) {
    // Rounds -1 and 14 and the time just past the limit are refused as well as the extreme one, 2
    // to the power of 62, which would endanger any sum made with it.
    const std::vector<RefusedScore> cases = {{"round below the tutorial", -1, 30},
                                             {"round past the last", 14, 30},
                                             {"no time", 5, 0},
                                             {"negative time", 5, -30},
                                             {"past the longest round", 5, GameStore::kLongestPlaySeconds + 1},
                                             {"the socket's old unbounded time", 5, std::int64_t{1} << 62}};
    TestDatabase database(DatabaseKind::SQLite);
    auto db = database.connect();
    std::string error;
    ASSERT_TRUE(db->migrate(GameStore::migrations(), error)) << error;
    GameStore store(*db, [] { return std::int64_t{1'800'000'000}; });
    const auto player = store.playerForFacebook({"1001", "Ann"});
    ASSERT_TRUE(player);
    for (const RefusedScore& score : cases)
        EXPECT_EQ(store.submitScore(player->id, score.round, score.time), ScoreOutcome::Refused) << score.name;
    // Round and time are fine here; the player id alone is the reason.
    EXPECT_EQ(store.submitScore(player->id + 1, 5, 30), ScoreOutcome::Refused) << "unknown player";
    // The first and the last round are both included, and one second is enough as a time.
    EXPECT_EQ(store.submitScore(player->id, GameStore::kFirstRound, 1), ScoreOutcome::NewBest);
    EXPECT_EQ(store.submitScore(player->id, GameStore::kLastRound, 1), ScoreOutcome::NewBest);
    // Just the two accepted scores are stored; a refused one must not leave a row behind.
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM game_scores").rows.at(0).integer(0), 2);
}

TEST_P(GameStoreTest, ARoundsRankingIsFastestFirstAndCut) {
    std::vector<std::int64_t> players;
    for (int i = 0; i < 5; ++i) players.push_back(playerId(std::to_string(2000 + i)));
    // Sorted, these are 20 and 20 for players 1 and 3, then 50 for player 2, 70 and 90. A limit of
    // 3 cuts off the last two.
    const std::int64_t times[] = {70, 20, 50, 20, 90};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(store.submitScore(players[i], 4, times[i]), ScoreOutcome::NewBest);
    ASSERT_EQ(store.submitScore(players[0], 5, 1), ScoreOutcome::NewBest);  // another round stays out

    const auto top = store.roundRanking(4, 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].playerId, players[1]);  // equal times: the older player first
    EXPECT_EQ(top[1].playerId, players[3]);
    EXPECT_EQ(top[2].playerId, players[2]);
    EXPECT_EQ(top[0].facebookId, "2001");
    EXPECT_EQ(top[0].round, 4);
    EXPECT_TRUE(store.roundRanking(6).empty());
}

TEST_P(GameStoreTest, ProgressRanksTheFurthestRoundFirstThenItsTime) {
    const std::int64_t ann = playerId("1001", "Ann");
    const std::int64_t bo = playerId("1002", "Bo");
    const std::int64_t cy = playerId("1003", "Cy");
    // A player without a score has no place, which is why the ranking below holds three entries
    // and not four.
    playerId("1004", "Never played");
    store.submitScore(ann, 2, 30);
    store.submitScore(bo, 2, 99);
    // Bo's slow 99 in round 2 no longer matters once round 3 is reached. Cy and Bo then compare by
    // their times there, 60 against 80, and Ann stays behind both in spite of her 30.
    store.submitScore(bo, 3, 80);
    store.submitScore(cy, 3, 60);
    store.submitScore(cy, 1, 5);  // an earlier round does not move Cy back

    const auto ranking = store.progressRanking();
    ASSERT_EQ(ranking.size(), 3u);
    EXPECT_EQ(ranking[0].name, "Cy");
    EXPECT_EQ(ranking[0].round, 3);
    EXPECT_EQ(ranking[0].timePlay, 60);
    EXPECT_EQ(ranking[1].name, "Bo");
    EXPECT_EQ(ranking[2].name, "Ann");
    EXPECT_EQ(store.rankOf(cy), 1);
    EXPECT_EQ(store.rankOf(bo), 2);
    EXPECT_EQ(store.rankOf(ann), 3);
    EXPECT_EQ(store.rankOf(cy + 1), 0);  // no score yet
}

// Places read from the rank counts against places found by sorting everyone, after new
// players, improved times, ties and moves to a further round.
TEST_P(GameStoreTest, PlacesAgreeWithTheFullOrderAfterEveryKindOfChange)
{
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::int64_t> players;
    for (int i = 0; i < 40; ++i) players.push_back(playerId(std::to_string(3000 + i)));
    for (int step = 0; step < 300; ++step) {
        const std::int64_t player = players[random() % players.size()];
        const int round = int(random() % 4);
        // Few distinct times, so many players tie; now and then the longest time there is.
        const std::int64_t time = step % 50 == 0 ? GameStore::kLongestPlaySeconds : 1 + random() % 12;
        // Many steps do not improve a time, which is expected; what must not happen is a storage
        // failure, since the comparison below would then mean little.
        ASSERT_NE(store.submitScore(player, round, time), ScoreOutcome::Failed);
    }
    // The limit is the number of players, so nobody is cut off and each place can be compared.
    const auto everyone = store.progressRanking(players.size());
    // Places count from 1 and ties get different places, so the store must break ties the same way
    // when it counts as when it sorts.
    for (std::size_t place = 0; place < everyone.size(); ++place)
        EXPECT_EQ(store.rankOf(everyone[place].playerId), std::int64_t(place + 1)) << place;
    for (int round = 0; round < 4; ++round) {
        const auto board = store.roundRanking(round, players.size());
        for (std::size_t place = 0; place < board.size(); ++place)
            EXPECT_EQ(store.roundRankOf(board[place].playerId, round), std::int64_t(place + 1)) << round;
    }
    // Nobody played round 9, and a player without a score there has the place 0.
    EXPECT_EQ(store.roundRankOf(players[0], 9), 0);
}

// A database from before the rank counts gets them from the scores it holds.
TEST_P(GameStoreTest, AnOlderDatabaseCountsTheScoresItAlreadyHolds)
{
    // A second database of the same kind is needed, because the fixture's own was already brought
    // up to date.
    TestDatabase older(GetParam());
    auto oldDb = older.connect();
    // Stops at step 108, the last one before the rank counts. The rows are then written with plain
    // SQL, since the store's own methods expect the newer tables.
    std::vector<Migration> before;
    for (const Migration& step : GameStore::migrations())
        if (step.version <= 108) before.push_back(step);
    std::string error;
    ASSERT_TRUE(oldDb->migrate(before, error)) << error;
    // The times are 99 for player 1, 98 for player 2 and 2 to the power of 62 for player 3, so the
    // order must come out as 2, 1, 3.
    for (std::int64_t id = 1; id <= 3; ++id)
        ASSERT_TRUE(oldDb->query("INSERT INTO game_players (id, fb_id, name, best_round, best_round_time, created_at)"
                                 " VALUES (?, ?, 'P', 2, ?, 0)",
                                 {id, std::to_string(id), id == 3 ? std::int64_t{1} << 62 : 100 - id}));
    // The scores repeat the times of the player rows, as the two tables have to agree: one feeds
    // the overall places, the other those of a round.
    for (std::int64_t id = 1; id <= 3; ++id)
        ASSERT_TRUE(
            oldDb->query("INSERT INTO game_scores (player_id, round, time_play, time_create) VALUES (?, 2, ?, 0)",
                         {id, id == 3 ? std::int64_t{1} << 62 : 100 - id}));
    // The full list is passed again; the steps already done are skipped and the later ones count
    // the old rows.
    ASSERT_TRUE(oldDb->migrate(GameStore::migrations(), error)) << error;
    GameStore upgraded(*oldDb, clock());
    EXPECT_EQ(upgraded.rankOf(2), 1);
    EXPECT_EQ(upgraded.rankOf(1), 2);
    EXPECT_EQ(upgraded.rankOf(3), 3); // the socket's endless time, now the longest there is
    EXPECT_EQ(upgraded.roundRankOf(3, 2), 3);
    // The upgrade also cuts the stored time itself down to the limit, not just its place in the
    // counts.
    EXPECT_EQ(upgraded.roundRanking(2).back().timePlay, GameStore::kLongestPlaySeconds);
}

TEST_P(GameStoreTest, FriendsRankingHoldsOnlyTheNamedFacebookIds) {
    std::vector<std::string> named;
    for (int i = 0; i < 120; ++i) {
        const std::string facebookId = std::to_string(5000 + i);
        // Later players are faster: player i needs 1000 - i seconds. Among the even ones named,
        // 5118 leads with 882 and 5000 comes last with 1000.
        store.submitScore(playerId(facebookId, "P" + std::to_string(i)), 1, 1000 - i);
        if (i % 2 == 0) named.push_back(facebookId);
    }
    named.push_back("5000");  // the same friend twice counts once
    named.push_back("no such id");
    const auto ranking = store.friendsRanking(named);
    // Of 120 players, 60 are named. The repeated id and the unknown one add nothing, though the
    // list is 62 long.
    ASSERT_EQ(ranking.size(), 60u);
    EXPECT_EQ(ranking.front().facebookId, "5118");
    EXPECT_EQ(ranking.back().facebookId, "5000");
    for (const auto& entry : ranking) EXPECT_EQ(std::stoi(entry.facebookId) % 2, 0) << entry.facebookId;
    EXPECT_EQ(store.friendsRanking(named, 10).size(), 10u);
    // An empty list of friends gives an empty ranking, not one of all players.
    EXPECT_TRUE(store.friendsRanking({}).empty());
}

TEST_P(GameStoreTest, CoinsNeverFallBelowZero) {
    const std::int64_t ann = playerId("1001");
    EXPECT_EQ(store.addCoin(ann, 5), 5);
    EXPECT_EQ(store.addCoin(ann, -5), 0);
    // The refusal gives no value and leaves the balance as it was, instead of taking what is
    // there.
    EXPECT_FALSE(store.addCoin(ann, -1));
    EXPECT_EQ(store.player(ann)->coin, 0);
    EXPECT_FALSE(store.addCoin(ann + 1, 1));
}

TEST_P(GameStoreTest, CoinGainsHaveABudgetPerPlayerOverTime)
{
    const std::int64_t ann = playerId("1001");
    const std::int64_t bo = playerId("1002");
    bool overBudget = false;
    // Five gains of 1000 use up the budget of one window, so even a single coin more is refused
    // and the flag tells why.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(store.addCoin(ann, 1000, &overBudget)) << i;
    EXPECT_FALSE(store.addCoin(ann, 1, &overBudget));
    EXPECT_TRUE(overBudget);
    EXPECT_EQ(store.addCoin(ann, -500), 4500) << "spending is never held back";
    // Spending 500 gave no room back: the budget counts gains, not the balance. The flag may also
    // be left out, as here.
    EXPECT_FALSE(store.addCoin(ann, 1));
    EXPECT_EQ(store.addCoin(bo, 1000), 1000) << "each player has a budget of its own";
    // A full window has passed, so the gain is accepted on top of the 4500 that were left.
    now += GameStore::kCoinBudgetSeconds;
    EXPECT_EQ(store.addCoin(ann, 1000), 5500) << "a new window, a new budget";
    // Set to true beforehand, so the check shows that the store clears the flag and does not just
    // leave it alone. Bo holds 1000 and cannot pay 2000.
    overBudget = true;
    EXPECT_FALSE(store.addCoin(bo, -2000, &overBudget));
    EXPECT_FALSE(overBudget) << "not enough coin is no budget matter";
}

TEST_P(GameStoreTest, PlayTimesAreStoredForKnownPlayersOnly) {
    const std::int64_t ann = playerId("1001");
    EXPECT_TRUE(store.updatePlayTimes(ann, 3600, 1'800'000'000));
    EXPECT_EQ(store.player(ann)->timePlayed, 3600);
    EXPECT_EQ(store.player(ann)->timeCurrent, 1'800'000'000);
    EXPECT_FALSE(store.updatePlayTimes(ann + 1, 1, 1));
}

TEST_P(GameStoreTest, MigratingAgainChangesNothing) {
    const std::int64_t ann = playerId("1001");
    std::string error;
    // The fixture's database is already migrated, so each step must be recognized as done; running
    // one twice could fail or lose the player.
    ASSERT_TRUE(db->migrate(GameStore::migrations(), error)) << error;
    EXPECT_TRUE(store.player(ann));
}

// Each TEST_P above runs once for every kind of database that allKinds() gives, so the SQL behind
// the store has to behave alike on all of them.
INSTANTIATE_TEST_SUITE_P(Storage, GameStoreTest, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
