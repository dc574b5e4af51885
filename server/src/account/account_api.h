#pragma once
// The account service's actions, request fields in, JSON answer out, without any network, so
// they are tested directly and served by AccountService over HTTPS.
//
// Every answer is {"success":true,...} or {"success":false,"message":"...","error_code":"..."}
// and goes out with HTTP 200: the game reads a refusal only from a 2xx answer. Messages are
// shown to the player as they are. Only when the service itself cannot answer (the database
// failed: "STORAGE"; every password hasher busy: "BUSY") is the status 503, with Retry-After;
// what the request wrote together is then undone together.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/database_pool.h"
#include "account/hashing_gate.h"
#include "account/password_hash.h"
#include "account/request_fields.h"
#include "app/login_attempts.h"
#include "facebook/token_verifier.h"
#include "socket/address_rate_limit.h"

namespace server {

struct AccountApiOptions {
    PasswordCost passwordCost = PasswordCost::Interactive;
    std::chrono::seconds sessionLifetime{std::chrono::hours(24 * 30)};
    // Seconds since the epoch: session expiry and save times.
    std::function<std::int64_t()> unixNow = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // Password logins take turns per name and per address, in counts every process shares.
    LoginAttempts::Clock attemptClock = LoginAttempts::wallClockMs;
    LoginAttemptPolicy nameTurns{5, std::chrono::seconds(1), std::chrono::minutes(15), std::chrono::hours(1)};
    // An address may fail more often than a name: several players can share one.
    LoginAttemptPolicy addressTurns{20, std::chrono::seconds(1), std::chrono::minutes(15), std::chrono::hours(1)};
    // New accounts one address may open a minute: each costs an Argon2id hash and a row.
    int registrationsPerMinute = 10;
    // The Facebook logins one address may make a minute, shared with the web API's and the
    // socket's; without it the service keeps its own, of 60 a minute.
    std::shared_ptr<AddressRateLimit> facebookLogins;
    // Argon2id hashes at once (0: one per core) and how many may wait for one.
    std::size_t hashingSlots = 0;
    std::size_t hashingQueue = 0;
};

// A request as the transport hands it over: the action under "/api/1/", the body as it came
// with its content type, and the client's address (the forwarded one behind a trusted proxy).
struct AccountRequest {
    std::string action;
    std::string contentType;
    std::string body;
    std::string peer;
};

struct AccountAnswer {
    AccountAnswer() = default;
    AccountAnswer(int answerStatus, std::string answerBody) : status(answerStatus), body(std::move(answerBody)) {}
    // Most answers are a JSON body with 200; the handlers return that body as it is.
    AccountAnswer(std::string json) : body(std::move(json)) {}

    int status = 200;
    std::string body; // application/json when not empty
    // Sent as Retry-After when above 0.
    int retryAfterSeconds = 0;
    // The refusal's error code for the log line, so a refused login does not read as a success.
    std::string outcome;
};

class AccountApi {
public:
    AccountApi(DatabasePool& pool, std::string appId, std::shared_ptr<FacebookTokenVerifier> verifier,
               AccountApiOptions options = {});

    // Brings the schema up to date; false with error when the database refuses.
    bool prepare(std::string& error);

    static bool knows(const std::string& action);
    // Every action, as its path under "/api/1/".
    static std::vector<std::string> actions();

    // 404 for an action it does not know; otherwise the fields are read by the content type.
    AccountAnswer answer(const AccountRequest& request);
    // action is the path under "/api/1/" ("account/register" …); peer the caller's address,
    // for slowing down repeated failures.
    AccountAnswer handle(const std::string& action, const RequestFields& fields, const std::string& peer);

private:
    AccountAnswer registerAccount(const RequestFields& fields, const std::string& peer, Database& database);
    AccountAnswer loginPassword(const RequestFields& fields, const std::string& peer, Database& database);
    AccountAnswer loginOAuth(const RequestFields& fields, const std::string& peer, Database& database);
    AccountAnswer connectOAuth(const RequestFields& fields, const std::string& peer, Database& database);
    AccountAnswer getProgress(const RequestFields& fields, Database& database);
    AccountAnswer saveProgress(const RequestFields& fields, Database& database);
    AccountAnswer logout(const RequestFields& fields, Database& database);

    // A new session for the account, answered as {"success":true,"session":...}.
    AccountAnswer openSession(std::int64_t accountId, Database& database);
    // The account behind the request's session field, or an answer refusing it.
    std::optional<std::int64_t> sessionAccount(const RequestFields& fields, Database& database, AccountAnswer& refusal);
    // Who a Facebook token of the request belongs to, or an answer refusing it.
    std::optional<FacebookIdentity> facebookIdentity(const RequestFields& fields, const std::string& peer,
                                                     AccountAnswer& refusal);
    // Runs the hash, unless too many wait already.
    bool hashed(const std::function<void()>& hash);
    AccountAnswer unavailable(const char* action, const std::string& error);
    static AccountAnswer busy();

    DatabasePool& pool_;
    std::string appId_;
    std::shared_ptr<FacebookTokenVerifier> verifier_;
    AccountApiOptions options_;
    AddressRateLimit registrations_;
    std::shared_ptr<AddressRateLimit> facebookLogins_;
    HashingGate hashing_;
};

}  // namespace server
