// The socket's game services over the store: tickets, scores, tunnelled requests, files and a
// missing database.
#include "game/store_game_services.h"

#include <gtest/gtest.h>

#include <functional>

#include "../storage/failing_database.h"
#include "game/form_fields.h"
#include "game/varn_api.h"
#include "game_test_support.h"

namespace server::testing {
namespace {

using Outcome = LoginCheck::Outcome;

// Runs its tests against every database kind. A test builds its own StoreGameServices, which opens
// a separate connection through opener(), while the inherited db is a second connection to the
// same database, used to prepare data and to look at what the services really stored.
class StoreGameServicesTest : public GameDatabaseTest {
protected:
    // Keeps only the outcome of a login. Calls that give no address share one, so their refusals
    // add up against it.
    static Outcome check(GameServices& services, const std::string& name, const std::string& ticket,
                         const std::string& address = "192.0.2.1")
    {
        return services.checkLogin(address, name, ticket).outcome;
    }

    // Enough free turns that a test's own refusals never make it wait.
    const LoginAttemptPolicy manyTurns{1000};

    // The base class goes first because it creates the tables. The token must be known before
    // annLogin() is called.
    void SetUp() override {
        GameDatabaseTest::SetUp();
        verifier.owners["token-ann"] = {"1001", "Ann Lee"};
    }

    // The lambda holds this fixture, so services built with it must not outlive the test body.
    StoreGameServices::Opener opener() {
        return [this](std::string&) { return database.connect(); };
    }

    // Ann's player id and ticket, as get_user_by_fb hands them out.
    FormFields annLogin() {
        // A short-lived API is enough, since the ticket it issues lives in the database, where the
        // services find it over their own connection. Each call issues a new ticket and retires
        // the one before, so a test should call this once and keep the fields.
        VarnApi api(*db, verifier, release, clock());
        return parseFormFields(api.answer({"POST", "/varn/get_user_by_fb.php", "", "fb_token=token-ann", "", ""}).body);
    }

    FakeTokenVerifier verifier;
    ClientRelease release;
};

TEST_P(StoreGameServicesTest, ATicketLogsInOnlyThePlayerItWasIssuedTo) {
    StoreGameServices services(opener(), verifier, release, clock(), manyTurns);
    const FormFields ann = annLogin();
    EXPECT_EQ(check(services, ann.at("user"), ann.at("ticket")), Outcome::Accepted);
    // The ticket is genuine but the id is one above Ann's, so holding a valid ticket is not enough
    // without the matching player.
    EXPECT_EQ(check(services, std::to_string(std::stoll(ann.at("user")) + 1), ann.at("ticket")), Outcome::Refused);
    EXPECT_EQ(check(services, ann.at("user"), ""), Outcome::Refused);
    EXPECT_EQ(check(services, ann.at("user"), "forged"), Outcome::Refused);
    EXPECT_EQ(check(services, "Ann Lee", ann.at("ticket")), Outcome::Refused);
    // The clock lands exactly on the ticket's last second: at an age equal to the lifetime it is
    // already refused.
    now += GameStore::kTicketLifetimeSeconds;
    EXPECT_EQ(check(services, ann.at("user"), ann.at("ticket")), Outcome::Refused);
}

TEST_P(StoreGameServicesTest, ATicketLogsInUnderOneSpellingOfThePlayerIdOnly)
{
    StoreGameServices services(opener(), verifier, release, clock(), manyTurns);
    const FormFields ann = annLogin();
    const std::string id = ann.at("user");
    // For id 7 these are 07, 007, +7, 7 with a space after or before it, and 7.0. A lenient number
    // parser would read them all as 7, so the name has to be compared in its exact form.
    for (const std::string& alias : {"0" + id, "00" + id, "+" + id, id + " ", " " + id, id + ".0"})
        EXPECT_EQ(check(services, alias, ann.at("ticket")), Outcome::Refused) << alias;
    // Accepting the plain id last shows that the ticket was good all along and that the refusals
    // did not use it up.
    EXPECT_EQ(check(services, id, ann.at("ticket")), Outcome::Accepted);
}

TEST_P(StoreGameServicesTest, AGuesserWaitsPerAddressAndPerNameAndItsOwnTicketForgivesNothing)
{
    // Waits are measured on this millisecond clock and ticket ages on the fixture's clock in
    // seconds, so moving one leaves the other alone.
    std::int64_t nowMs = 1'800'000'000'000;
    StoreGameServices services(opener(), verifier, release, clock(), {}, [&] { return nowMs; });
    const FormFields ann = annLogin();
    // The default policy answers three wrong guesses at once. They count against both the name 42
    // and the address they came from.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(check(services, "42", "guess", "192.0.2.7"), Outcome::Refused);
    // Even a right ticket has to wait here, because the address is held back whatever name it
    // gives.
    const LoginCheck waiting = services.checkLogin("192.0.2.7", ann.at("user"), ann.at("ticket"));
    EXPECT_EQ(waiting.outcome, Outcome::Wait);
    EXPECT_EQ(waiting.wait.count(), 500);
    EXPECT_EQ(check(services, "42", "guess", "192.0.2.8"), Outcome::Wait) << "the name waits from anywhere";
    nowMs += 500;
    EXPECT_EQ(check(services, ann.at("user"), ann.at("ticket"), "192.0.2.7"), Outcome::Accepted);
    // Had the accepted login cleared the count, this guess would be Refused instead of Wait, and a
    // guesser could earn new turns by logging in with its own ticket in between.
    EXPECT_EQ(check(services, "42", "guess", "192.0.2.7"), Outcome::Wait) << "the right ticket wiped nothing";
}

TEST_P(StoreGameServicesTest, AScoreIsAnsweredWithThePlayersOwnIdsAndName) {
    StoreGameServices services(opener(), verifier, release, clock());
    const std::string id = annLogin().at("user");
    // Only the id, round and time are taken from the claim. The Facebook id and name come from the
    // stored player, as the checks below show.
    const ScoreAnswer stored = services.submitScore({id, "claimed-fb", "Claimed Name", 4, 90});
    ASSERT_EQ(stored.outcome, ScoreAnswer::Outcome::NewBest);
    EXPECT_EQ(stored.record.playerId, id);
    EXPECT_EQ(stored.record.facebookId, "1001");
    EXPECT_EQ(stored.record.userName, "Ann Lee");
    EXPECT_EQ(stored.record.round, 4);
    EXPECT_EQ(stored.record.playSeconds, 90);
    // Less time is better, so 95 seconds does not replace 90, and the player still has a single
    // entry in the round's ranking.
    EXPECT_EQ(services.submitScore({id, "", "", 4, 95}).outcome, ScoreAnswer::Outcome::NotBetter);
    EXPECT_EQ(GameStore(*db, clock()).roundRanking(4).size(), 1u);
    EXPECT_EQ(services.submitScore({"999", "", "", 4, 90}).outcome, ScoreAnswer::Outcome::Refused) << "unknown";
    EXPECT_EQ(services.submitScore({id, "", "", 14, 90}).outcome, ScoreAnswer::Outcome::Refused);
    // The value fits in 64 bits, so it is the limit on play time that refuses it and not a failed
    // conversion.
    EXPECT_EQ(services.submitScore({id, "", "", 4, std::int64_t{1} << 62}).outcome, ScoreAnswer::Outcome::Refused)
        << "the socket caps a time as the web API does";
}

TEST_P(StoreGameServicesTest, TunnelledRequestsRunTheWebHandlersAsTheSessionsPlayer) {
    StoreGameServices services(opener(), verifier, release, clock());
    const std::string id = annLogin().at("user");
    const std::string score = "/varn/create_score_drimo.php?player_id=" + id + "&round=2&time_play=50";
    // The player_id in the query proves nothing by itself; the last field, the session's user,
    // decides who is asking.
    EXPECT_EQ(services.answerTunnel({"GET", score, "", ""}).status, 403) << "no login on this connection";
    const TunnelAnswer answer = services.answerTunnel({"GET", score, "", id});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "1");
    // A player without scores reads rank=0, so the 1 shows that the tunnelled score was stored.
    const TunnelAnswer data = services.answerTunnel({"POST", "/varn/get_user_data.php", "select=`rank`&id=" + id, id});
    EXPECT_EQ(data.body, "rank=1");
    EXPECT_EQ(services.answerTunnel({"GET", "/varn/nothing.php", "", id}).status, 404);
}

TEST_P(StoreGameServicesTest, FilesAreKeptByPath) {
    StoreGameServices services(opener(), verifier, release, clock());
    // A file that was never saved has no bytes but is no storage failure, so callers can tell the
    // two apart.
    EXPECT_FALSE(services.loadFile("varnuser/1").bytes);
    EXPECT_FALSE(services.loadFile("varnuser/1").storageFailed);
    ASSERT_TRUE(services.saveFile("varnuser/1", {1, 2, 3}));
    EXPECT_EQ(services.loadFile("varnuser/1").bytes, (std::vector<unsigned char>{1, 2, 3}));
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
    EXPECT_EQ(services.checkLogin("192.0.2.7", "1", "x").outcome, Outcome::StorageFailed);
    EXPECT_TRUE(services.loadFile("varnuser/1").storageFailed);
    EXPECT_FALSE(services.saveFile("varnuser/1", {1}));
    EXPECT_EQ(services.submitScore({"1", "", "", 1, 1}).outcome, ScoreAnswer::Outcome::StorageFailed);
    EXPECT_EQ(services.answerTunnel({"GET", "/varn/version_android.php", "", ""}).status, 503);
    // Five calls made five attempts: constructing the services opens nothing, and a failed attempt
    // is not remembered.
    EXPECT_EQ(attempts, 5);
    reachable = true;
    EXPECT_EQ(services.answerTunnel({"GET", "/varn/version_android.php", "", ""}).status, 200);
    EXPECT_TRUE(services.saveFile("varnuser/1", {1}));
    EXPECT_EQ(attempts, 6) << "the connection is kept once open";
}

// Each socket command against a database that gives way at each of its statements in turn.
TEST_P(StoreGameServicesTest, EverySocketCommandTellsAStorageFailureAndLeavesNothingHalfWritten)
{
    // Ann logs in over the plain connection, so none of the setup statements count towards failAt.
    const FormFields ann = annLogin();
    const std::string id = ann.at("user");
    const std::vector<std::string> tables = {"game_players", "game_login_tickets", "game_files",
                                             "game_scores",  "game_rank_counts",   "login_attempts"};
    // Drops the last table, so login_attempts must stay at the end of the list above.
    const std::vector<std::string> gameTables(tables.begin(), tables.end() - 1);
    using Command = std::function<bool(GameServices&)>; // true: the command said the storage failed
    const std::vector<std::pair<const char*, Command>> commands = {
        {"login",
         [&](GameServices& s) {
             return s.checkLogin("192.0.2.7", id, ann.at("ticket")).outcome == Outcome::StorageFailed;
         }},
        {"file load", [&](GameServices& s) { return s.loadFile("varnuser/" + id).storageFailed; }},
        {"file save",
         [&](GameServices& s) {
             return !s.saveFile("varnuser/" + id, {7, 7});
         }},
        {"score",
         [&](GameServices& s) {
             return s.submitScore({id, "", "", 5, 80}).outcome == ScoreAnswer::Outcome::StorageFailed;
         }},
        {"tunnel",
         [&](GameServices& s) {
             return s.answerTunnel(
                         {"POST", "/varn/updated_user_by_add.php", "id=" + id + "&column=coin&value_add=3", id})
                        .status == 503;
         }},
    };
    for (const auto& [name, command] : commands) {
        // There is no upper bound to keep up to date. A command with three statements fails at 1,
        // 2 and 3, then runs through at 4, which ends the loop.
        for (int failAt = 1;; ++failAt) {
            const std::string before = contentsOf(*db, tables);
            const std::string beforeInGame = contentsOf(*db, gameTables);
            // Set when the services open their connection and owned by them, so it may be read
            // only after the command has run and while services is in scope.
            FailingDatabase* failing = nullptr;
            StoreGameServices services(
                [&](std::string&) -> std::unique_ptr<Database> {
                    auto made = std::make_unique<OwnedFailingDatabase>(database.connect(), failAt);
                    failing = made.get();
                    return made;
                },
                verifier, release, clock(), manyTurns);
            const bool saidFailed = command(services);
            if (!failing->failedOne()) {
                EXPECT_FALSE(saidFailed) << name;
                break;
            }
            EXPECT_TRUE(saidFailed) << name << " failing at statement " << failAt;
            if (std::string(name) != "login") {
                EXPECT_EQ(contentsOf(*db, tables), before) << name << " failing at statement " << failAt;
                continue;
            }
            // A turn once taken stays taken, even when the ticket could then not be checked (no free
            // guess from a failing database); but never for the address without the name.
            const SqlResult turns = db->query("SELECT DISTINCT turns FROM login_attempts");
            EXPECT_LE(turns.rows.size(), 1u) << name << " failing at statement " << failAt;
            EXPECT_EQ(contentsOf(*db, gameTables), beforeInGame) << name << " failing at statement " << failAt;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, StoreGameServicesTest, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
