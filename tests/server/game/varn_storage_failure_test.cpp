// Every /varn/ route against a database that gives way at each of its statements in turn: the
// answer is always the storage error, never a refusal of the game's, and nothing the request
// meant to write is left half written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../storage/failing_database.h"
#include "game/form_fields.h"
#include "game/varn_api.h"
#include "game_test_support.h"

namespace server::testing {
namespace {

const std::vector<std::string> kGameTables = {"game_players", "game_login_tickets", "game_files", "game_scores",
                                              "game_rank_counts"};

struct Route {
    const char* name;
    VarnRequest request;
};

class VarnStorageFailureTest : public GameDatabaseTest {
protected:
    void SetUp() override
    {
        GameDatabaseTest::SetUp();
        verifier.owners["token-ann"] = {"1001", "Ann Lee"};
        verifier.owners["token-cy"] = {"1003", "Cy"};
        // Ann has played and has coins, so every route has something to read and to change.
        VarnApi api(*db, verifier, release, clock());
        ann = parseFormFields(api.answer({"POST", "/varn/get_user_by_fb.php", "", "fb_token=token-ann", "", ""}).body)
                  .at("user");
        ASSERT_EQ(api.answer({"POST", "/varn/create_score_drimo.php", "", "player_id=" + ann + "&round=3&time_play=90",
                              ann, ""})
                      .status,
                  200);
        ASSERT_EQ(api.answer({"POST", "/varn/updated_user_by_add.php", "", "id=" + ann + "&column=coin&value_add=50",
                              ann, ""})
                      .status,
                  200);
    }

    std::vector<Route> routes() const
    {
        return {
            {"version", {"GET", "/varn/version_android.php", "", "", "", ""}},
            {"Facebook login of a new player", {"POST", "/varn/get_user_by_fb.php", "", "fb_token=token-cy", "", ""}},
            {"Facebook login again", {"POST", "/varn/get_user_by_fb.php", "", "fb_token=token-ann", "", ""}},
            {"user data",
             {"GET", "/varn/get_user_data.php", "id=" + ann + "&select=coin,rank,player_name", "", "", ""}},
            {"play times", {"POST", "/varn/updated_user.php", "", "id=" + ann + "&tp=100&ct=200&coin=5", ann, ""}},
            {"coins",
             {"POST", "/varn/updated_user_by_add.php", "", "id=" + ann + "&column=coin&value_add=-20", ann, ""}},
            {"a new best",
             {"POST", "/varn/create_score_drimo.php", "", "player_id=" + ann + "&round=4&time_play=70", ann, ""}},
            {"a better time",
             {"POST", "/varn/create_score_drimo.php", "", "player_id=" + ann + "&round=3&time_play=60", ann, ""}},
            {"progress ranking", {"GET", "/varn/get_rankingplayerdrimo.php", "player_id=" + ann, "", "", ""}},
            {"round ranking", {"GET", "/varn/get_rankingplayerdrimo.php", "round=3", "", "", ""}},
            {"friends ranking",
             {"POST", "/varn/get_rankingplayerdrimo_by_arrayfb.php", "", "array_fb=1001,1002", "", ""}},
        };
    }

    FakeTokenVerifier verifier;
    ClientRelease release;
    std::string ann;
};

TEST_P(VarnStorageFailureTest, EveryRouteAnswersTheStorageErrorAndLeavesNothingHalfWritten)
{
    for (const Route& route : routes()) {
        int statements = 0;
        for (int failAt = 1;; ++failAt) {
            const std::string before = contentsOf(*db, kGameTables);
            FailingDatabase failing(*db, failAt);
            const VarnAnswer answer = VarnApi(failing, verifier, release, clock()).answer(route.request);
            if (!failing.failedOne()) {
                EXPECT_EQ(answer.status, 200) << route.name << ": " << answer.body;
                statements = failing.statements();
                break;
            }
            EXPECT_EQ(answer.status, 503) << route.name << " failing at statement " << failAt;
            EXPECT_EQ(answer.body, "error=storage") << route.name << " failing at statement " << failAt;
            EXPECT_EQ(contentsOf(*db, kGameTables), before) << route.name << " failing at statement " << failAt;
        }
        // The version check alone needs no storage.
        if (std::string(route.name) != "version") {
            EXPECT_GT(statements, 0) << route.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, VarnStorageFailureTest, ::testing::ValuesIn(allKinds()), kindName);

} // namespace
} // namespace server::testing
