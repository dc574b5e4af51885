// The socket's game services over the store: tickets, scores, tunnelled requests, files and a
// missing database.
#include "game/store_game_services.h"

#include <gtest/gtest.h>

#include "game/form_fields.h"
#include "game/varn_api.h"
#include "game_test_support.h"

namespace server::testing {
namespace {

class StoreGameServicesTest : public GameDatabaseTest {
protected:
    void SetUp() override {
        GameDatabaseTest::SetUp();
        verifier.owners["token-ann"] = {"1001", "Ann Lee"};
    }

    StoreGameServices::Opener opener() {
        return [this](std::string&) { return database.connect(); };
    }

    // Ann's player id and ticket, as get_user_by_fb hands them out.
    FormFields annLogin() {
        VarnApi api(*db, verifier, release, clock());
        return parseFormFields(api.answer({"POST", "/varn/get_user_by_fb.php", "", "fb_token=token-ann", "", ""}).body);
    }

    FakeTokenVerifier verifier;
    ClientRelease release;
};

TEST_P(StoreGameServicesTest, ATicketLogsInOnlyThePlayerItWasIssuedTo) {
    StoreGameServices services(opener(), verifier, release, clock());
    const FormFields ann = annLogin();
    EXPECT_TRUE(services.checkLoginTicket(ann.at("user"), ann.at("ticket")));
    EXPECT_FALSE(services.checkLoginTicket(std::to_string(std::stoll(ann.at("user")) + 1), ann.at("ticket")));
    EXPECT_FALSE(services.checkLoginTicket(ann.at("user"), ""));
    EXPECT_FALSE(services.checkLoginTicket(ann.at("user"), "forged"));
    EXPECT_FALSE(services.checkLoginTicket("Ann Lee", ann.at("ticket")));
    now += GameStore::kTicketLifetimeSeconds;
    EXPECT_FALSE(services.checkLoginTicket(ann.at("user"), ann.at("ticket")));
}

TEST_P(StoreGameServicesTest, ATicketLogsInUnderOneSpellingOfThePlayerIdOnly)
{
    StoreGameServices services(opener(), verifier, release, clock());
    const FormFields ann = annLogin();
    const std::string id = ann.at("user");
    for (const std::string& alias : {"0" + id, "00" + id, "+" + id, id + " ", " " + id, id + ".0"})
        EXPECT_FALSE(services.checkLoginTicket(alias, ann.at("ticket"))) << alias;
    EXPECT_TRUE(services.checkLoginTicket(id, ann.at("ticket")));
}

TEST_P(StoreGameServicesTest, AScoreIsAnsweredWithThePlayersOwnIdsAndName) {
    StoreGameServices services(opener(), verifier, release, clock());
    const std::string id = annLogin().at("user");
    const auto stored = services.submitScore({id, "claimed-fb", "Claimed Name", 4, 90});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->playerId, id);
    EXPECT_EQ(stored->facebookId, "1001");
    EXPECT_EQ(stored->userName, "Ann Lee");
    EXPECT_EQ(stored->round, 4);
    EXPECT_EQ(stored->playSeconds, 90);
    EXPECT_EQ(GameStore(*db, clock()).roundRanking(4).size(), 1u);
    EXPECT_FALSE(services.submitScore({"999", "", "", 4, 90})) << "unknown player";
    EXPECT_FALSE(services.submitScore({id, "", "", 14, 90}));
}

TEST_P(StoreGameServicesTest, TunnelledRequestsRunTheWebHandlersAsTheSessionsPlayer) {
    StoreGameServices services(opener(), verifier, release, clock());
    const std::string id = annLogin().at("user");
    const std::string score = "/varn/create_score_drimo.php?player_id=" + id + "&round=2&time_play=50";
    EXPECT_EQ(services.answerTunnel({"GET", score, "", ""}).status, 403) << "no login on this connection";
    const TunnelAnswer answer = services.answerTunnel({"GET", score, "", id});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "1");
    const TunnelAnswer data = services.answerTunnel({"POST", "/varn/get_user_data.php", "select=`rank`&id=" + id, id});
    EXPECT_EQ(data.body, "rank=1");
    EXPECT_EQ(services.answerTunnel({"GET", "/varn/nothing.php", "", id}).status, 404);
}

TEST_P(StoreGameServicesTest, FilesAreKeptByPath) {
    StoreGameServices services(opener(), verifier, release, clock());
    EXPECT_FALSE(services.loadFile("varnuser/1"));
    ASSERT_TRUE(services.saveFile("varnuser/1", {1, 2, 3}));
    EXPECT_EQ(services.loadFile("varnuser/1"), (std::vector<unsigned char>{1, 2, 3}));
}

TEST_P(StoreGameServicesTest, WithoutADatabaseEveryAnswerIsAFailureAndTheNextCallTriesAgain) {
    int attempts = 0;
    bool reachable = false;
    StoreGameServices services(
        [&](std::string& error) -> std::unique_ptr<Database> {
            ++attempts;
            if (!reachable) {
                error = "down";
                return nullptr;
            }
            return database.connect();
        },
        verifier, release, clock());
    EXPECT_FALSE(services.checkLoginTicket("1", "x"));
    EXPECT_FALSE(services.loadFile("varnuser/1"));
    EXPECT_FALSE(services.saveFile("varnuser/1", {1}));
    EXPECT_FALSE(services.submitScore({"1", "", "", 1, 1}));
    EXPECT_EQ(services.answerTunnel({"GET", "/varn/version_android.php", "", ""}).status, 503);
    EXPECT_EQ(attempts, 5);
    reachable = true;
    EXPECT_EQ(services.answerTunnel({"GET", "/varn/version_android.php", "", ""}).status, 200);
    EXPECT_TRUE(services.saveFile("varnuser/1", {1}));
    EXPECT_EQ(attempts, 6) << "the connection is kept once open";
}

INSTANTIATE_TEST_SUITE_P(Storage, StoreGameServicesTest, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
