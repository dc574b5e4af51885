#pragma once
// The account service's actions, request fields in, JSON answer out, without any network, so
// they are tested directly and served by AccountService over HTTPS.
//
// Every answer is {"success":true,...} or {"success":false,"message":"...","error_code":"..."}
// and goes out with HTTP 200: the game reads a refusal only from a 2xx answer. Messages are
// shown to the player as they are.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "account/database_pool.h"
#include "account/login_throttle.h"
#include "account/password_hash.h"
#include "account/request_fields.h"
#include "facebook/token_verifier.h"

namespace server {

struct AccountApiOptions {
    PasswordCost passwordCost = PasswordCost::Interactive;
    std::chrono::seconds sessionLifetime{std::chrono::hours(24 * 30)};
    // Seconds since the epoch: session expiry and save times.
    std::function<std::int64_t()> unixNow = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    LoginThrottle::Clock throttleClock = std::chrono::steady_clock::now;
    LoginThrottlePolicy nameThrottle{};
    // An address may fail more often than a name: several players can share one.
    LoginThrottlePolicy peerThrottle{20};
};

class AccountApi {
public:
    AccountApi(DatabasePool& pool, std::string appId, std::shared_ptr<FacebookTokenVerifier> verifier,
               AccountApiOptions options = {});

    // Brings the schema up to date; false with error when the database refuses.
    bool prepare(std::string& error);

    static bool knows(const std::string& action);

    // action is the path under "/api/1/" ("account/register" …); peer the caller's address,
    // for slowing down repeated failures.
    std::string handle(const std::string& action, const RequestFields& fields, const std::string& peer);

private:
    std::string registerAccount(const RequestFields& fields, Database& database);
    std::string loginPassword(const RequestFields& fields, const std::string& peer, Database& database);
    std::string loginOAuth(const RequestFields& fields, const std::string& peer, Database& database);
    std::string connectOAuth(const RequestFields& fields, Database& database);
    std::string getProgress(const RequestFields& fields, Database& database);
    std::string saveProgress(const RequestFields& fields, Database& database);

    // A new session for the account, answered as {"success":true,"session":...}.
    std::string openSession(std::int64_t accountId, Database& database);
    // The account behind the request's session field, or an answer refusing it.
    std::optional<std::int64_t> sessionAccount(const RequestFields& fields, Database& database, std::string& refusal);
    // Who a Facebook token of the request belongs to, or an answer refusing it.
    std::optional<FacebookIdentity> facebookIdentity(const RequestFields& fields, std::string& refusal);
    std::string unavailable(const char* action, const std::string& error);

    DatabasePool& pool_;
    std::string appId_;
    std::shared_ptr<FacebookTokenVerifier> verifier_;
    AccountApiOptions options_;
    LoginThrottle names_;
    LoginThrottle peers_;
};

}  // namespace server
