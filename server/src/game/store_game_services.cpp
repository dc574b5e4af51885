/*
 * Answers the socket server's logins, file loads and saves, scores and tunnelled web requests from
 * the game store. Apart from the tunnel, each request follows one path: get the connection, wrap
 * it in a FailureWatch, work through a GameStore built on that watch, and ask the watch about
 * errors before the result is believed. The tunnel hands the connection to a VarnApi, which keeps
 * a watch of its own. The requests share the connection in database_, opened when first needed.
 */
#include "game/store_game_services.h"

#include "app/server_log.h"
#include "game/form_fields.h"
#include "game/varn_api.h"
#include "storage/failure_watch.h"

namespace server {

namespace {

// Login names are player ids, written one way only: "01" would be a second session (with its
// own file and its own allowances) of player 1.
std::optional<std::int64_t> playerIdOf(const std::string& name) {
    // Writing the number back and comparing admits one spelling only: "7" stays "7", while "07",
    // even where it parses as 7, comes back as "7" and is refused.
    const auto id = parseInteger(name);
    if (!id || *id <= 0 || std::to_string(*id) != name) return std::nullopt;
    return id;
}

}  // namespace

StoreGameServices::StoreGameServices(Opener open, FacebookTokenVerifier& verifier, const ClientRelease& release,
                                     Clock clock, LoginAttemptPolicy loginPolicy, LoginAttempts::Clock loginClock)
        : open_(std::move(open)), verifier_(verifier), release_(release), clock_(std::move(clock)),
          loginPolicy_(loginPolicy), loginClock_(std::move(loginClock))
{}

Database* StoreGameServices::connection() {
    // A failed open leaves database_ null, so the next call tries again.
    if (!database_) {
        std::string error;
        database_ = open_(error);
        if (!database_) logLine("game store: no database connection: %s", error.c_str());
    }
    return database_.get();
}

bool StoreGameServices::storageFailed(const FailureWatch& watch, const char* what)
{
    if (!watch.failed()) return false;
    logLine("game %s: storage error: %s", what, watch.error().c_str());
    return true;
}

LoginCheck StoreGameServices::checkLogin(const std::string& address, const std::string& name, const std::string& ticket)
{
    Database* database = connection();
    if (!database) return {LoginCheck::Outcome::StorageFailed};
    FailureWatch watch(*database);
    LoginAttempts attempts(watch, loginPolicy_, loginClock_);
    const std::vector<std::string> keys = {"game-address:" + address, "game-name:" + name};
    // Taken before the name or the ticket is looked at, so malformed names and wrong tickets use
    // up attempts too; only a right login gets them back.
    const auto wait = attempts.take(keys);
    if (!wait || storageFailed(watch, "login")) return {LoginCheck::Outcome::StorageFailed};
    if (wait->count() > 0) return {LoginCheck::Outcome::Wait, *wait};
    const auto id = playerIdOf(name);
    // Both sides of the comparison are optionals. Without the test of id first, a malformed name
    // and an unknown ticket would both be empty and compare equal.
    const bool right = id && GameStore(watch, clock_).playerForTicket(ticket) == id;
    if (right) attempts.giveBack(keys);
    // Asked a second time because a failed ticket read looks just like a wrong ticket and would be
    // answered as Refused.
    if (storageFailed(watch, "login")) return {LoginCheck::Outcome::StorageFailed};
    return {right ? LoginCheck::Outcome::Accepted : LoginCheck::Outcome::Refused};
}

FileLoad StoreGameServices::loadFile(const std::string& path)
{
    Database* database = connection();
    if (!database) return {true, std::nullopt};
    FailureWatch watch(*database);
    auto bytes = GameStore(watch, clock_).loadFile(path);
    // The flag keeps a failed read apart from a load that simply found no bytes.
    if (storageFailed(watch, "file load")) return {true, std::nullopt};
    return {false, std::move(bytes)};
}

bool StoreGameServices::saveFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    Database* database = connection();
    if (!database) return false;
    FailureWatch watch(*database);
    const bool saved = GameStore(watch, clock_).saveFile(path, bytes);
    return !storageFailed(watch, "file save") && saved;
}

// The player is the logged-in one (the record's player id, checked by the socket server); the
// Facebook id and name in the record are the client's claim and are answered as the store
// knows them.
ScoreAnswer StoreGameServices::submitScore(const ScoreRecord& score)
{
    const auto id = playerIdOf(score.playerId);
    if (!id) return {};
    Database* database = connection();
    if (!database) return {ScoreAnswer::Outcome::StorageFailed, {}};
    FailureWatch watch(*database);
    GameStore store(watch, clock_);
    // Read first: once the score is stored, nothing may fail and say it was not.
    const std::optional<PlayerRecord> player = store.player(*id);
    const ScoreOutcome outcome =
        player ? store.submitScore(*id, score.round, score.playSeconds) : ScoreOutcome::Refused;
    // Must come before the test of player: a failed read leaves player empty as well, and would
    // pass for a refusal.
    if (storageFailed(watch, "score")) return {ScoreAnswer::Outcome::StorageFailed, {}};
    if (!player || outcome == ScoreOutcome::Refused) return {};
    return {outcome == ScoreOutcome::NewBest ? ScoreAnswer::Outcome::NewBest : ScoreAnswer::Outcome::NotBetter,
            {std::to_string(player->id), player->facebookId, player->name, score.round, score.playSeconds}};
}

TunnelAnswer StoreGameServices::answerTunnel(const TunnelRequest& request) {
    Database* database = connection();
    if (!database) return {503, "error=storage"};
    VarnRequest varn;
    varn.method = request.method;
    const auto question = request.pathAndQuery.find('?');
    // Without a '?' the position is npos and substr takes the whole text as path.
    // "/varn/get_user_data.php?id=7" gives that path and the query "id=7".
    varn.path = request.pathAndQuery.substr(0, question);
    if (question != std::string::npos) varn.query = request.pathAndQuery.substr(question + 1);
    varn.body = request.body;
    varn.sessionUser = request.sessionUser;
    const VarnAnswer answer = VarnApi(*database, verifier_, release_, clock_).answer(varn);
    return {answer.status, answer.body};
}

}  // namespace server
