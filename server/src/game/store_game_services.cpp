#include "game/store_game_services.h"

#include "app/server_log.h"
#include "game/form_fields.h"
#include "game/varn_api.h"

namespace server {

namespace {

// Login names are player ids, written one way only: "01" would be a second session (with its
// own file and its own allowances) of player 1.
std::optional<std::int64_t> playerIdOf(const std::string& name) {
    const auto id = parseInteger(name);
    if (!id || *id <= 0 || std::to_string(*id) != name) return std::nullopt;
    return id;
}

}  // namespace

StoreGameServices::StoreGameServices(Opener open, FacebookTokenVerifier& verifier, const ClientRelease& release,
                                     Clock clock)
    : open_(std::move(open)), verifier_(verifier), release_(release), clock_(std::move(clock)) {}

Database* StoreGameServices::connection() {
    if (!database_) {
        std::string error;
        database_ = open_(error);
        if (!database_) logLine("game store: no database connection: %s", error.c_str());
    }
    return database_.get();
}

bool StoreGameServices::checkLoginTicket(const std::string& name, const std::string& ticket) {
    const auto id = playerIdOf(name);
    Database* database = connection();
    return id && database && GameStore(*database, clock_).playerForTicket(ticket) == id;
}

int StoreGameServices::loginFailuresFrom(const std::string& address, std::chrono::seconds window) {
    Database* database = connection();
    return database ? GameStore(*database, clock_).loginFailuresFrom(address, window) : 0;
}

int StoreGameServices::recordLoginFailure(const std::string& address, std::chrono::seconds window) {
    Database* database = connection();
    if (!database) return 0;
    return GameStore(*database, clock_).recordLoginFailure(address, window).value_or(0);
}

void StoreGameServices::forgetLoginFailures(const std::string& address) {
    if (Database* database = connection()) GameStore(*database, clock_).forgetLoginFailures(address);
}

std::optional<std::vector<unsigned char>> StoreGameServices::loadFile(const std::string& path) {
    Database* database = connection();
    if (!database) return std::nullopt;
    return GameStore(*database, clock_).loadFile(path);
}

bool StoreGameServices::saveFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    Database* database = connection();
    return database && GameStore(*database, clock_).saveFile(path, bytes);
}

// The player is the logged-in one (the record's player id, checked by the socket server); the
// Facebook id and name in the record are the client's claim and are answered as the store
// knows them.
std::optional<ScoreRecord> StoreGameServices::submitScore(const ScoreRecord& score) {
    const auto id = playerIdOf(score.playerId);
    Database* database = connection();
    if (!id || !database) return std::nullopt;
    GameStore store(*database, clock_);
    const ScoreOutcome outcome = store.submitScore(*id, score.round, score.playSeconds);
    if (outcome == ScoreOutcome::Refused || outcome == ScoreOutcome::Failed) return std::nullopt;
    const std::optional<PlayerRecord> player = store.player(*id);
    if (!player) return std::nullopt;
    return ScoreRecord{std::to_string(player->id), player->facebookId, player->name, score.round, score.playSeconds};
}

TunnelAnswer StoreGameServices::answerTunnel(const TunnelRequest& request) {
    Database* database = connection();
    if (!database) return {503, "error=storage"};
    VarnRequest varn;
    varn.method = request.method;
    const auto question = request.pathAndQuery.find('?');
    varn.path = request.pathAndQuery.substr(0, question);
    if (question != std::string::npos) varn.query = request.pathAndQuery.substr(question + 1);
    varn.body = request.body;
    varn.sessionUser = request.sessionUser;
    const VarnAnswer answer = VarnApi(*database, verifier_, release_, clock_).answer(varn);
    return {answer.status, answer.body};
}

}  // namespace server
