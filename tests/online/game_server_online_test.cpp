// The game against a real norrik-server: the version check, the Facebook login with its
// ticket, the player's data, scores and rankings, and the refusals a client meets.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "controller/game_controller.h"
#include "core/utilities.h"
#include "data/dictionary.h"
#include "menus/data_rank_player.h"
#include "net/server_requests.h"
#include "online_test_support.h"
#include "platformer/objects/submit_score.h"
#include "services/ads_helper.h"

namespace {

using online_support::FacebookUser;
using online_support::OnlineTest;

// Puts a server.ini into the data folder that announces release 1.2, an update link and ads. The
// link contains = and &, the two characters on which the version answer is split into fields.
class VersionCheckOnlineTest : public OnlineTest {
protected:
    void prepareDataDir(const std::string& dataDir) override
    {
        std::ofstream(dataDir + "/server.ini") << "client_version=1.2\n"
                                                  "client_update_link=https://example.org/norrik?from=game&v=1.2\n"
                                                  "client_ads=true\n";
    }
};

TEST_F(VersionCheckOnlineTest, ANewerReleaseOnTheServerShowsTheUpdateDialog)
{
    controller->checkConnection();
    // The loading counter back at zero is taken as the end of the version exchange.
    ASSERT_TRUE(stepUntil([&] { return controller->getCountLoading() == 0; }));
    // The update dialog is built over a picture of the screen, so some frames have to be drawn
    // before the dialogs are counted.
    drawAndStep(3);
    EXPECT_EQ(dialogCount(), 1u);
    EXPECT_TRUE(controller->getAdsHelper()->isEnableAds());

    // Asks for the same answer directly, to check its text as it comes over the wire and not only
    // what the game makes of it.
    const auto direct = request("/varn/version_android.php", "", false);
    ASSERT_TRUE(direct.success) << direct.arrived << " [" << direct.body << "]";
    auto fields = Utilities::explodeStringToMap(direct.body, '&', '=');
    // The key is spelled like this in the answer itself. Any other spelling would find an empty
    // value and fail the comparison.
    EXPECT_EQ(fields["vesion_client"], "1.2") << direct.body;
    // Unescaped, the link would be cut at its own = and &, and v=1.2 would turn into a field of
    // its own. The split does not undo the escapes, so %3D and %26 are still in the value.
    EXPECT_EQ(fields["link"], "https://example.org/norrik?from%3Dgame%26v%3D1.2") << "the link stays one value";
}

// The counterpart of the test above: the same exchange has to end with neither a dialog nor ads.
TEST_F(OnlineTest, TheSameReleaseLetsTheGameGoOn)
{
    controller->checkConnection();
    ASSERT_TRUE(stepUntil([&] { return controller->getCountLoading() == 0; }));
    drawAndStep(3);
    EXPECT_EQ(dialogCount(), 0u);
    EXPECT_FALSE(controller->getAdsHelper()->isEnableAds());
}

TEST_F(OnlineTest, FacebookLoginGivesATicketTheSocketLoginAccepts)
{
    const FacebookUser anna = online_support::devFacebookUser(graph(), "Anna Berg");
    ASSERT_FALSE(anna.token.empty());
    ASSERT_TRUE(logInWithFacebook(anna));
    EXPECT_FALSE(player()->getId().empty());
    EXPECT_EQ(controller->getUserRegister(), player()->getId());
    EXPECT_EQ(player()->getFb_Id(), anna.id);
    // The ticket is 64 characters long; the test with a wrong ticket uses one of the same length.
    EXPECT_EQ(player()->getLoginTicket().size(), 64u);
    ASSERT_NE(controller->getDataUser(), nullptr) << "the player's (empty) data arrived";

    // The same Facebook user later is the same player.
    const std::string id = player()->getId();
    // Logging out first makes the second login a full one, so the server has to find the player by
    // the Facebook identity and not create another.
    controller->logOut();
    ASSERT_TRUE(logInWithFacebook(anna));
    EXPECT_EQ(player()->getId(), id);
}

TEST_F(OnlineTest, ThePlayersDataFileSurvivesAServerRestart)
{
    ASSERT_TRUE(logInWithFacebook(online_support::devFacebookUser(graph(), "Bo")));
    const std::string path = "varnuser/" + controller->getUserRegister();
    controller->getDataUser()->setIntegerForKey("coins_seen", 42);
    controller->saveGameToServer();
    // What the server keeps under the player's path, read back as the player's dictionary.
    const auto storedCoins = [&] {
        int coins = -1;
        bool arrived = false;
        controller->getFileToServer(
            path,
            [&](const std::string&, base::Data* data) {
                arrived = true;
                // The answer can come without data; arrived is set before this, so the wait ends
                // all the same.
                if (!data) return;
                base::Dictionary stored;
                stored.loadFromData(data);
                coins = stored.getIntegerForKey("coins_seen", -1);
            },
            uiLayer());
        stepUntil([&] { return arrived; });
        return coins;
    };
    ASSERT_EQ(storedCoins(), 42);

    std::string error;
    ASSERT_TRUE(server.restart(error)) << error;
    // Forgets the events of the first login, so that the wait below can only be met by what
    // happens once the server is back.
    listener.logins.clear();
    ASSERT_TRUE(stepUntil([&] { return listener.saw(LOGIN_RECONNECTED); }, 20000)) << "the session logs in again";
    EXPECT_EQ(storedCoins(), 42);
}

// Follows a new player's coins: 5 added gives 5, then 2 spent gives 3. The spending starts only
// when the 5 is there, so the two changes cannot overlap.
TEST_F(OnlineTest, CoinAndRankComeBackThroughTheUserData)
{
    ASSERT_TRUE(logInWithFacebook(online_support::devFacebookUser(graph(), "Cy")));
    const int coins = 5;
    player()->addCoin(coins);
    ASSERT_TRUE(stepUntil([&] { return player()->coin.getValue() == 5; }));
    const int spent = 2;
    player()->usingCoin(spent);
    ASSERT_TRUE(stepUntil([&] { return player()->coin.getValue() == 3; }));
    EXPECT_EQ(player()->rank.getValue(), 0) << "no score yet, no rank";
}

TEST_F(OnlineTest, ScoresReachTheGlobalAndTheFriendsRanking)
{
    const FacebookUser dora = online_support::devFacebookUser(graph(), "Dora");
    const FacebookUser emil = online_support::devFacebookUser(graph(), "Emil Sand");
    ASSERT_TRUE(logInWithFacebook(emil));
    const std::string emilId = player()->getId();
    // scoreRequestUrl() gives a full address while request() takes a path, so the server's base is
    // cut off by its length. The player is read at each call, so the same lambda submits for Emil
    // first and for Dora after her login.
    const auto submit = [&](int round, long seconds) {
        return request(SubmitScore::scoreRequestUrl(player()->getId(), player()->getFb_Id(), player()->getUsername(),
                                                    round, controller->getServerTime(), seconds)
                           .substr(server.httpBaseUrl().size()),
                       "", true);
    };
    EXPECT_EQ(submit(4, 80).body, "1");
    controller->logOut();
    ASSERT_TRUE(logInWithFacebook(dora));
    EXPECT_EQ(submit(4, 95).body, "1");
    // Dora's 95 for round 4 stands, so 99 is answered with "0"; the submissions that set a record
    // are answered with "1".
    EXPECT_EQ(submit(4, 99).body, "0") << "a slower time is no record";
    EXPECT_EQ(submit(5, 125).body, "1");

    const auto global = request("/varn/get_rankingplayerdrimo.php?player_id=" + player()->getId(), "", true);
    ASSERT_TRUE(global.success);
    const auto records = DataRankPlayer::splitAnswer(global.body);
    // Three times were accepted, but the list has one record for each player. Dora comes first
    // with round 5 although her 125 is the longest time, so the round counts before the time; Emil
    // follows with round 4.
    ASSERT_EQ(records.size(), 2u);
    const auto first = DataRankPlayer::create(0, records[0]);
    EXPECT_EQ(first->playerName, "Dora");
    EXPECT_EQ(first->round, 5);
    EXPECT_EQ(first->timePlay, 125);
    const auto second = DataRankPlayer::create(1, records[1]);
    EXPECT_EQ(second->playerId, emilId);
    // The space of "Emil Sand" comes back as an underscore when the score went through the request
    // address. The score record sent over the socket keeps its space, as the test with "Ines Holm"
    // shows.
    EXPECT_EQ(second->playerName, "Emil_Sand");
    EXPECT_EQ(second->facebookId, emil.id);

    // Asks for Emil's Facebook id and for one that belongs to nobody here. The unknown id must add
    // no record, and Dora, who is not in the list, must not appear.
    const auto friends = request("/varn/get_rankingplayerdrimo_by_arrayfb.php", "array_fb=" + emil.id + ",9999", false);
    ASSERT_TRUE(friends.success);
    const auto friendRecords = DataRankPlayer::splitAnswer(friends.body);
    ASSERT_EQ(friendRecords.size(), 1u);
    EXPECT_EQ(DataRankPlayer::create(0, friendRecords[0])->playerId, emilId);
}

// What the exit of a round sends over the socket: stored, and answered with the server's ids.
TEST_F(OnlineTest, TheExitsScoreRecordIsStoredAndAnswered)
{
    ASSERT_TRUE(logInWithFacebook(online_support::devFacebookUser(graph(), "Ines Holm")));
    // Keeps the payload of the data response. It is created before the record is sent, so the
    // answer cannot come before there is a listener.
    struct DataListener : NotificationListener {
        engine::RefPtr<DataRequestResult> result;
        void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override
        {
            if (kind != NOTIFY_DATA_RESPONSE) return;
            // Takes a share in the payload, so that it is still alive when the test reads it after
            // the notification is over.
            result = engine::RefPtr<DataRequestResult>::share(dynamic_cast<DataRequestResult*>(payload));
        }
    } data;
    controller->sendDataToServer(kDataResponseSubmitScore, SubmitScore::scoreRecord(*player(), 6, 77).get());
    ASSERT_TRUE(stepUntil([&] { return data.result != nullptr; }));
    ASSERT_TRUE(data.result->success);
    ASSERT_NE(data.result->getData(), nullptr);
    // The reads go through the record from front to back, so their order and widths have to match
    // how it was written: player id, Facebook id, name, a 32-bit round and a 64-bit time.
    base::Data record(data.result->getData()->getRaw(), data.result->getData()->getLenght());
    EXPECT_EQ(record.readUTF(), player()->getId());
    EXPECT_EQ(record.readUTF(), player()->getFb_Id());
    EXPECT_EQ(record.readUTF(), "Ines Holm");
    EXPECT_EQ(record.readInt32(), 6);
    EXPECT_EQ(record.readLong64(), 77);

    // Reads the time back over HTTP, which shows that the server stored the record and did not
    // just echo it.
    const auto round = request("/varn/get_rankingplayerdrimo.php?round=6", "", false);
    ASSERT_EQ(DataRankPlayer::splitAnswer(round.body).size(), 1u);
    EXPECT_EQ(DataRankPlayer::create(0, DataRankPlayer::splitAnswer(round.body)[0])->timePlay, 77);
}

TEST_F(OnlineTest, AForgedFacebookTokenGetsNoPlayer)
{
    // The Facebook id stays a real one and only the token is replaced, so the refusal has to come
    // from checking the token.
    FacebookUser forged = online_support::devFacebookUser(graph(), "Frida");
    forged.token = "EAAD-forged";
    EXPECT_FALSE(logInWithFacebook(forged));
    EXPECT_TRUE(player()->getId().empty());
    EXPECT_TRUE(controller->getUserRegister().empty());
}

TEST_F(OnlineTest, ASocketLoginWithAWrongTicketIsRefused)
{
    ASSERT_TRUE(logInWithFacebook(online_support::devFacebookUser(graph(), "Gus")));
    const std::string id = player()->getId();
    controller->logOut();
    // Has the length of a real ticket, so it is refused for its value and not for its form.
    player()->setLoginTicket("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    // The first login's LOGIN_WELCOME has to go, or the last check would find it.
    listener.logins.clear();
    controller->connectGameWithID(id);
    ASSERT_TRUE(stepUntil([&] { return listener.saw(LOGIN_SOCKET_CLOSED); }));
    EXPECT_FALSE(listener.saw(LOGIN_WELCOME));
}

TEST_F(OnlineTest, RequestsOutsideTheRulesFail)
{
    ASSERT_TRUE(logInWithFacebook(online_support::devFacebookUser(graph(), "Hedda")));
    const std::string id = player()->getId();
    // The first select names a column that may not be read, the second carries more than column
    // names. The third has the same form with allowed columns and succeeds, so the first two fail
    // because of what they ask for.
    EXPECT_FALSE(request("/varn/get_user_data.php", "select=`coin`,`fb_id`&id='" + id + "'", true).success);
    EXPECT_FALSE(request("/varn/get_user_data.php", "select=`coin`;DELETE FROM game_players&id='" + id + "'", true)
                     .success);
    EXPECT_TRUE(request("/varn/get_user_data.php", "select=`coin`,`rank`&id='" + id + "'", true).success);
    // Everything but the round and the time, which each check adds. Round 14 and a time of 0 are
    // refused; round 3 with 30 is accepted at the end, which shows that this common part is in
    // order.
    const std::string score = "/varn/create_score_drimo.php?player_id=" + id + "&fb_id=x&player_name=x&time_create=1";
    EXPECT_FALSE(request(score + "&round=14&time_play=30", "", true).success);
    EXPECT_FALSE(request(score + "&round=3&time_play=0", "", true).success);
    EXPECT_FALSE(request(score + "&round=3&time_play=30", "", false).success) << "plain HTTP shows no login";
    EXPECT_TRUE(request(score + "&round=3&time_play=30", "", true).success);
}

TEST_F(OnlineTest, TheServersLogHoldsNoTokenTicketOrFacebookId)
{
    // A second server beside the fixture's, whose output can be read through log(). The overrides
    // below turn the game to it before the login.
    test_support::ServerProcess logged({{"--dev-facebook"}, {"game", "http"}, true});
    std::string error;
    ASSERT_TRUE(logged.start(error)) << error;
    GameSettings::shared().overrideForTests(setting::kGameServerPort, std::to_string(logged.port("game")));
    GameSettings::shared().overrideForTests(setting::kGameServerBaseUrl, logged.httpBaseUrl());
    const FacebookUser jon = online_support::devFacebookUser(logged.httpBaseUrl() + "/graph", "Jon Ek");
    ASSERT_TRUE(logInWithFacebook(jon));
    const std::string ticket = player()->getLoginTicket();
    // Sends to the second server by its full address. Only arrival and success are kept, as the
    // test is about the log and not the answers.
    const auto direct = [&](const std::string& path, const std::string& body) {
        Result result;
        controller->httpRequest(
            uiLayer(),
            [&result](HttpResult* answer) {
                result.arrived = true;
                result.success = answer->success;
            },
            logged.httpBaseUrl() + path, "", body, false, false);
        stepUntil([&] { return result.arrived; });
        return result;
    };
    EXPECT_TRUE(direct("/varn/get_rankingplayerdrimo_by_arrayfb.php", "array_fb=" + jon.id).success);
    // A refused request must not leave its token in the log either, so this one is among the
    // secrets looked for below.
    EXPECT_FALSE(direct("/varn/get_user_by_fb.php?fb_id=" + jon.id, "fb_token=EAAD-wrong").success);
    // Here the Facebook id is part of the path itself; the log has to show <id> in its place.
    EXPECT_TRUE(direct("/graph/" + jon.id + "/picture?width=61&height=42", "").success);
    controller->logOut();
    // The log is read only after the server has stopped, so lines written late are in it too.
    ASSERT_TRUE(logged.stop());

    const std::string log = logged.log();
    // Without this an empty log would pass all the checks for absent secrets.
    EXPECT_NE(log.find("/varn/get_user_by_fb.php"), std::string::npos) << "requests are logged";
    EXPECT_NE(log.find("/graph/<id>/picture"), std::string::npos);
    for (const std::string& secret : {jon.token, ticket, jon.id, std::string("EAAD-wrong")})
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log shows " << secret;
}

} // namespace
