#pragma once
// The game server's web API under "/varn/", as handlers that take a request and give an
// answer without any network: the HTTP listener and the socket tunnel (command 16) both call
// them, so a tunnelled request is answered by the very same code.
//
// Answers are key=value pairs joined by '&' (rankings: records joined by '*'), which is all the
// game parses. A refusal is a 4xx status with "error=<reason>"; the game sees any status but
// 200 as a failed request. Whenever the database failed on the way, the answer is 503
// "error=storage" (logged once, with the path) whatever the handler made of it, and what the
// request wrote together is undone together.
//
// Who is asking: a request that changes a player (play times, coins, scores) must come from
// that player: through the socket session it logged in on, or over plain HTTP with its login
// ticket as "Authorization: Bearer <ticket>". Ids in the query are never taken on trust.
#include <string>

#include "facebook/token_verifier.h"
#include "game/client_release.h"
#include "game/game_store.h"
#include "storage/failure_watch.h"

namespace server {

struct VarnRequest {
    std::string method;  // "GET" or "POST"
    std::string path;    // "/varn/get_user_data.php"
    std::string query;   // what followed '?', still encoded
    std::string body;    // form-encoded
    std::string sessionUser;   // the player id the socket login checked; empty over plain HTTP
    std::string bearerTicket;  // a login ticket from the Authorization header
};

struct VarnAnswer {
    int status = 200;
    std::string body;
};

class VarnApi {
public:
    // The largest coin change one request may make.
    static constexpr std::int64_t kMaxCoinChange = 1000;
    static constexpr std::size_t kMaxFriends = 5000;

    VarnApi(Database& database, FacebookTokenVerifier& verifier, const ClientRelease& release, Clock clock);

    // Every path of the API, for mounting.
    static const char* const* paths();
    static bool servesPath(const std::string& path);

    VarnAnswer answer(const VarnRequest& request);

private:
    VarnAnswer route(const VarnRequest& request);
    VarnAnswer version();
    VarnAnswer userByFacebook(const VarnRequest& request);
    VarnAnswer userData(const VarnRequest& request);
    VarnAnswer updateUser(const VarnRequest& request);
    VarnAnswer addToUser(const VarnRequest& request);
    VarnAnswer createScore(const VarnRequest& request);
    VarnAnswer globalRanking(const VarnRequest& request);
    VarnAnswer friendsRanking(const VarnRequest& request);

    // The player making the request, when it showed who it is.
    std::optional<std::int64_t> caller(const VarnRequest& request);

    FailureWatch watch_;
    GameStore store_;
    FacebookTokenVerifier& verifier_;
    const ClientRelease& release_;
};

}  // namespace server
