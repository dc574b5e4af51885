// The /varn/ web API: the version check, Facebook logins, user data, the players' own changes and
// rankings.
#include "game/varn_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/form_fields.h"
#include "game_test_support.h"

namespace server::testing {
namespace {

// Calls the API directly, without a server. The api member is built before SetUp() runs, so it
// exists before the tables do, and tokens added later still reach it because it works on the
// fixture's own verifier.
class VarnApiTest : public GameDatabaseTest {
protected:
    void SetUp() override {
        GameDatabaseTest::SetUp();
        verifier.owners["token-ann"] = {"1001", "Ann Lee"};
        verifier.owners["token-bo"] = {"1002", "Bo"};
    }

    // The request fields are method, path, query, body, session user and ticket. The helpers leave
    // the ticket empty, so a test that logs in by ticket calls api.answer itself.
    VarnAnswer get(const std::string& path, const std::string& query = "", const std::string& sessionUser = "") {
        return api.answer({"GET", path, query, "", sessionUser, ""});
    }
    VarnAnswer post(const std::string& path, const std::string& body, const std::string& sessionUser = "",
                    const std::string& query = "") {
        return api.answer({"POST", path, query, body, sessionUser, ""});
    }

    // Logs in through get_user_by_fb and answers the fields (user, ticket).
    FormFields login(const std::string& token) {
        const VarnAnswer answer = post("/varn/get_user_by_fb.php", "fb_token=" + token);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return parseFormFields(answer.body);
    }

    // verifier and release must stay declared above api, which is initialised from them and
    // destroyed before them.
    FakeTokenVerifier verifier;
    ClientRelease release{"1.2", "https://example.org/get?app=norrik&store=1", true};
    VarnApi api{*db, verifier, release, clock()};
};

TEST_P(VarnApiTest, TheVersionCheckNamesTheReleaseAndKeepsTheLinkWhole) {
    const VarnAnswer answer = get("/varn/version_android.php");
    EXPECT_EQ(answer.status, 200);
    // The = and & inside the link are sent as %3D and %26. Sent plainly, the & would end the link
    // field early and turn store=1 into a field of its own.
    EXPECT_EQ(answer.body, "vesion_client=1.2&link=https://example.org/get?app%3Dnorrik%26store%3D1&ads=true");
}

TEST_P(VarnApiTest, AFacebookTokenInTheBodyGivesTheUserAndATicket) {
    const FormFields first = login("token-ann");
    const FormFields again = login("token-ann");
    const FormFields other = login("token-bo");
    // Stops the test here if a field is missing, since the at() calls below rely on both.
    ASSERT_TRUE(first.count("user") && first.count("ticket"));
    EXPECT_EQ(first.at("user"), again.at("user"));
    EXPECT_NE(first.at("ticket"), again.at("ticket"));
    EXPECT_NE(first.at("user"), other.at("user"));

    GameStore store(*db, clock());
    // The player stays the same over repeated logins while the ticket changes, and only the latest
    // ticket leads back to the player.
    EXPECT_EQ(std::to_string(*store.playerForTicket(again.at("ticket"))), first.at("user"));
    EXPECT_FALSE(store.playerForTicket(first.at("ticket"))) << "the newer login retired it";
    EXPECT_EQ(store.player(std::stoll(first.at("user")))->name, "Ann Lee");
}

TEST_P(VarnApiTest, TheClientsFacebookIdInTheQueryMustBeTheTokensOwner) {
    EXPECT_EQ(post("/varn/get_user_by_fb.php", "fb_token=token-ann", "", "fb_id=1001").status, 200);
    const VarnAnswer answer = post("/varn/get_user_by_fb.php", "fb_token=token-ann", "", "fb_id=1002");
    EXPECT_EQ(answer.status, 403);
    // A refusal must not carry a ticket either, even though the token itself was good.
    EXPECT_EQ(answer.body.find("ticket"), std::string::npos);
}

// One way to get a login wrong; name is only the label printed when a check fails.
struct RefusedLogin {
    const char* name;
    std::string query;
    std::string body;
};

TEST_P(VarnApiTest, LoginsWithoutAGoodTokenInTheBodyAreRefused) {
    // The third case holds a token the verifier knows, but in the query. It gets the same 401 as a
    // missing one, because only the body is read for it.
    const std::vector<RefusedLogin> cases = {
        {"no token", "fb_id=1001", ""},
        {"unknown token", "fb_id=1001", "fb_token=forged"},
        {"token in the url only", "fb_id=1001&fb_token=token-ann", ""},
        {"empty token", "", "fb_token="},
    };
    for (const RefusedLogin& login : cases) {
        const VarnAnswer answer = api.answer({"POST", "/varn/get_user_by_fb.php", login.query, login.body, "", ""});
        EXPECT_EQ(answer.status, 401) << login.name;
        EXPECT_EQ(answer.body.find("user="), std::string::npos) << login.name;
    }
}

TEST_P(VarnApiTest, UserDataAnswersTheSelectedColumnsInTheirOrder) {
    const std::string user = login("token-ann").at("user");
    GameStore(*db, clock()).addCoin(std::stoll(user), 12);
    // The id is accepted in quotes here and bare in the request below, and the answer follows the
    // order of the select list.
    const VarnAnswer answer = post("/varn/get_user_data.php", "select=`coin`,`rank`&id='" + user + "'");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "coin=12&rank=0");
    // The space in the stored name is answered as an underscore.
    EXPECT_EQ(post("/varn/get_user_data.php", "select=`rank`,`player_name`&id=" + user).body,
              "rank=0&player_name=Ann_Lee");
}

TEST_P(VarnApiTest, UserDataRefusesEveryColumnOutsideTheList) {
    const std::string user = login("token-ann").at("user");
    // A select is taken whole or not at all: one bad column spoils a good one beside it, and an
    // empty entry, a star or missing outer backticks are refused as well.
    const std::vector<std::string> selects = {
        "`fb_id`",  "`coin`,`ticket_hash`", "`coin`;DROP TABLE game_players", "`coin` FROM game_files --",
        "",         "`coin`,",              "*",                              "coin`,`rank"};
    for (const std::string& select : selects) {
        const VarnAnswer answer = post("/varn/get_user_data.php", "select=" + select + "&id='" + user + "'");
        EXPECT_EQ(answer.status, 400) << select;
        EXPECT_EQ(answer.body, "error=bad_column") << select;
    }
    // The player can still be read, so the DROP TABLE text never ran as a statement.
    EXPECT_TRUE(GameStore(*db, clock()).player(std::stoll(user)));
}

TEST_P(VarnApiTest, UserDataNeedsAKnownPlayerId) {
    // A well-formed id that no player has gives 404, while an id that is missing or not a plain
    // number gives 400.
    EXPECT_EQ(post("/varn/get_user_data.php", "select=`coin`&id='77'").status, 404);
    EXPECT_EQ(post("/varn/get_user_data.php", "select=`coin`&id='1 OR 1=1'").status, 400);
    EXPECT_EQ(post("/varn/get_user_data.php", "select=`coin`").status, 400);
}

TEST_P(VarnApiTest, ChangesToAPlayerComeOnlyFromThatPlayer) {
    const std::string ann = login("token-ann").at("user");
    const std::string bo = login("token-bo").at("user");
    const std::string summary = "id=" + ann + "&tp=600&ct=1800000000&coin=999999";
    const std::string addCoin = "column=coin&value_add=5&id=" + ann;
    const std::string score = "player_id=" + ann + "&fb_id=1001&player_name=Ann&round=2&time_create=1&time_play=40";

    EXPECT_EQ(post("/varn/updated_user.php", summary).status, 403) << "nobody logged in";
    EXPECT_EQ(post("/varn/updated_user.php", summary, bo).status, 403) << "another player";
    EXPECT_EQ(get("/varn/updated_user_by_add.php", addCoin).status, 403);
    EXPECT_EQ(get("/varn/updated_user_by_add.php", addCoin, bo).status, 403);
    EXPECT_EQ(get("/varn/create_score_drimo.php", score).status, 403);
    EXPECT_EQ(get("/varn/create_score_drimo.php", score, bo).status, 403);

    EXPECT_EQ(post("/varn/updated_user.php", summary, ann).status, 200);
    // Ann starts with no coins, so coin=5 also shows that the two refused requests added nothing;
    // had one of them counted, this would be coin=10.
    EXPECT_EQ(get("/varn/updated_user_by_add.php", addCoin, ann).body, "coin=5");
    EXPECT_EQ(get("/varn/create_score_drimo.php", score, ann).body, "1");

    const auto player = GameStore(*db, clock()).player(std::stoll(ann));
    EXPECT_EQ(player->timePlayed, 600);
    EXPECT_EQ(player->coin, 5) << "the coin of the summary is not taken";
}

TEST_P(VarnApiTest, OverPlainHttpTheLoginTicketShowsWhoAsks) {
    const FormFields ann = login("token-ann");
    const std::string score =
        "player_id=" + ann.at("user") + "&fb_id=1001&player_name=Ann&round=2&time_create=1&time_play=40";
    // The session user is empty here, so the ticket in the last field alone tells the API that Ann
    // is asking.
    EXPECT_EQ(api.answer({"GET", "/varn/create_score_drimo.php", score, "", "", ann.at("ticket")}).body, "1");
    EXPECT_EQ(api.answer({"GET", "/varn/create_score_drimo.php", score, "", "", "forged"}).status, 403);
    // Reaching the full lifetime is enough to end the ticket, and the request that worked before
    // is now refused.
    now += GameStore::kTicketLifetimeSeconds;
    EXPECT_EQ(api.answer({"GET", "/varn/create_score_drimo.php", score, "", "", ann.at("ticket")}).status, 403);
}

TEST_P(VarnApiTest, CoinChangesStayWithinTheirBounds) {
    const std::string ann = login("token-ann").at("user");
    const auto add = [&](const std::string& column, const std::string& value) {
        return get("/varn/updated_user_by_add.php", "column=" + column + "&value_add=" + value + "&id=" + ann, ann);
    };
    // 1000 is the largest step in either direction, and a balance may come down to exactly 0.
    EXPECT_EQ(add("coin", "1000").body, "coin=1000");
    EXPECT_EQ(add("coin", "-1000").body, "coin=0");
    // The step itself is valid but would take the balance to -1, so this is a conflict with the
    // stored state (409) and not a malformed request (400).
    EXPECT_EQ(add("coin", "-1").status, 409);
    // The last value is the largest 64-bit integer: it parses, so the step limit has to catch it
    // before it can overflow a sum.
    for (const char* value : {"1001", "-1001", "0", "", "5x", "9223372036854775807"})
        EXPECT_EQ(add("coin", value).status, 400) << value;
    // rank can be read through get_user_data but not added to, and a column name with more text
    // around it does not pass as coin.
    EXPECT_EQ(add("rank", "5").status, 400);
    EXPECT_EQ(add("coin=1,rank", "5").status, 400);
}

TEST_P(VarnApiTest, ScoresOutsideTheRulesAreRefused) {
    const std::string ann = login("token-ann").at("user");
    const auto submit = [&](const std::string& round, const std::string& time) {
        return get("/varn/create_score_drimo.php",
                   "player_id=" + ann + "&fb_id=1001&player_name=Ann&round=" + round + "&time_create=1&time_play=" + time,
                   ann);
    };
    // Rounds run from 0 to 13 and times from 1 to 604800, whole numbers only. The cases sit just
    // outside those limits or are no whole number at all.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"-1", "30"}, {"14", "30"}, {"3", "0"}, {"3", "-4"}, {"", "30"}, {"3", ""}, {"3", "30.5"}, {"three", "30"},
        {"3", "604801"}};
    for (const auto& [round, time] : refused) {
        const VarnAnswer answer = submit(round, time);
        EXPECT_EQ(answer.status, 400) << round << " " << time;
        EXPECT_EQ(answer.body, "error=bad_score");
    }
    // The first time for a round answers 1, the slower 31 answers 0 and the faster 29 answers 1
    // again. The last line takes both upper limits at once.
    EXPECT_EQ(submit("0", "30").body, "1");
    EXPECT_EQ(submit("0", "31").body, "0");
    EXPECT_EQ(submit("0", "29").body, "1");
    EXPECT_EQ(submit("13", "604800").body, "1");
}

TEST_P(VarnApiTest, RankingsAnswerTheRecordsTheBoardReads) {
    const std::string ann = login("token-ann").at("user");
    const std::string bo = login("token-bo").at("user");
    // The Facebook id and name sent here are false on purpose; the expected records below carry
    // the stored ones.
    const auto submit = [&](const std::string& player, int round, int time) {
        return get("/varn/create_score_drimo.php",
                   "player_id=" + player + "&fb_id=x&player_name=x&round=" + std::to_string(round) +
                       "&time_create=1&time_play=" + std::to_string(time),
                   player);
    };
    submit(ann, 3, 125);
    submit(bo, 2, 40);
    // The creation time in a record is the server's clock, not the time_create=1 that the request
    // claims.
    const std::string created = std::to_string(now.load());
    // Each record ends with a star, which is how records are told apart in one body. Ann's round 3
    // in 125 seconds is expected above Bo's round 2 in 40.
    const std::string annRecord = "player_id=" + ann + "&fb_id=1001&player_name=Ann_Lee&round=3&time_play=125&time_create=" + created + "*";
    const std::string boRecord = "player_id=" + bo + "&fb_id=1002&player_name=Bo&round=2&time_play=40&time_create=" + created + "*";

    EXPECT_EQ(get("/varn/get_rankingplayerdrimo.php").body, annRecord + boRecord);
    // A player_id does not narrow the ranking, whereas a round does.
    EXPECT_EQ(get("/varn/get_rankingplayerdrimo.php", "player_id=" + bo).body, annRecord + boRecord);
    EXPECT_EQ(get("/varn/get_rankingplayerdrimo.php", "round=2").body, boRecord);
    EXPECT_EQ(get("/varn/get_rankingplayerdrimo.php", "round=14").status, 400);
    // Ids that belong to no player are left out without an error.
    EXPECT_EQ(post("/varn/get_rankingplayerdrimo_by_arrayfb.php", "array_fb=1002,77,88").body, boRecord);
    // %2C is decoded to a comma before the list is split. Bo is asked for first, yet the answer
    // keeps the ranking's order.
    EXPECT_EQ(post("/varn/get_rankingplayerdrimo_by_arrayfb.php", "array_fb=1002%2C1001").body, annRecord + boRecord);
    // A list that holds only separators names nobody and is refused, not answered with an empty
    // ranking.
    EXPECT_EQ(post("/varn/get_rankingplayerdrimo_by_arrayfb.php", "array_fb=,").status, 400);
}

TEST_P(VarnApiTest, NamesCannotForgeRecordsInTheRanking) {
    // The name contains the characters that divide fields and records. Written as it is, its star
    // would end Eve's record and the rest would read as the start of another; each such character
    // and the space become an underscore.
    verifier.owners["token-eve"] = {"1003", "Eve&player_id=1*round=13 x"};
    const std::string eve = login("token-eve").at("user");
    get("/varn/create_score_drimo.php", "player_id=" + eve + "&round=1&time_play=9", eve);
    const std::string body = get("/varn/get_rankingplayerdrimo.php").body;
    // Comparing the whole body proves there is exactly one record. The score was also accepted
    // without the fb_id, player_name and time_create fields.
    EXPECT_EQ(body, "player_id=" + eve + "&fb_id=1003&player_name=Eve_player_id_1_round_13_x&round=1&time_play=9&time_create=" +
                        std::to_string(now.load()) + "*");
}

TEST_P(VarnApiTest, OnlyTheApisOwnPathsAreAnswered) {
    EXPECT_TRUE(VarnApi::servesPath("/varn/version_android.php"));
    // Starting with /varn/ is not enough; the path has to be one the API knows.
    EXPECT_FALSE(VarnApi::servesPath("/varn/"));
    EXPECT_FALSE(VarnApi::servesPath("/varn/../etc/passwd"));
    EXPECT_EQ(get("/varn/phpinfo.php").status, 404);
    // A full URL in place of a path is just another unknown path and gets the same 404.
    EXPECT_EQ(get("http://169.254.169.254/latest").status, 404);
}

INSTANTIATE_TEST_SUITE_P(Storage, VarnApiTest, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
