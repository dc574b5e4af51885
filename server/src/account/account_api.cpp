#include "account/account_api.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <set>

#include "account/account_store.h"
#include "app/secret_token.h"
#include "app/server_log.h"

namespace server {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr std::size_t kShortestName = 3;
constexpr std::size_t kLongestName = 20;
// The game's own form lets three-letter passwords through; Argon2id and the login throttle are
// what stand between them and a guesser.
constexpr std::size_t kShortestPassword = 3;
constexpr std::size_t kLongestPassword = 128;
constexpr std::size_t kLongestEmail = 254;
constexpr std::size_t kLongestOptional = 64;
constexpr std::size_t kLongestToken = 4096;
constexpr const char* kFacebook = "facebook";

const std::set<std::string, std::less<>> kActions = {
    "account/register",      "account/login-password", "account/login-oauth",
    "account/connect-oauth", "game/get-progress",      "game/save-progress",
};

std::string refusal(const char* errorCode, const std::string& message) {
    rapidjson::StringBuffer json;
    JsonWriter out(json);
    out.StartObject();
    out.Key("success");
    out.Bool(false);
    out.Key("message");
    out.String(message.c_str(), static_cast<rapidjson::SizeType>(message.size()));
    out.Key("error_code");
    out.String(errorCode);
    out.EndObject();
    return json.GetString();
}

// A success with text members, in order.
std::string success(std::initializer_list<std::pair<const char*, const std::string*>> members,
                    const std::int64_t* timestamp = nullptr) {
    rapidjson::StringBuffer json;
    JsonWriter out(json);
    out.StartObject();
    out.Key("success");
    out.Bool(true);
    for (const auto& [key, value] : members) {
        out.Key(key);
        out.String(value->c_str(), static_cast<rapidjson::SizeType>(value->size()));
    }
    if (timestamp) {
        out.Key("timestamp");
        out.Int64(*timestamp);
    }
    out.EndObject();
    return json.GetString();
}

const std::string* field(const RequestFields& fields, const char* name) {
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : &found->second;
}

std::string valueOr(const RequestFields& fields, const char* name, std::string fallback = {}) {
    const std::string* value = field(fields, name);
    return value ? *value : fallback;
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isNameCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

bool looksLikeEmail(const std::string& email) {
    const auto at = email.find('@');
    return email.size() <= kLongestEmail && at != std::string::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string::npos &&
           std::none_of(email.begin(), email.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

std::string gender(const std::string& text) {
    return text == "male" || text == "female" ? text : "other";
}

bool truthy(const std::string& text) {
    const std::string lower = asciiLower(text);
    return lower == "true" || lower == "1" || lower == "yes";
}

std::string waitMessage(std::chrono::seconds wait) {
    return "Too many failed logins. Try again in " + std::to_string(wait.count()) + " seconds.";
}

}  // namespace

AccountApi::AccountApi(DatabasePool& pool, std::string appId, std::shared_ptr<FacebookTokenVerifier> verifier,
                       AccountApiOptions options)
    : pool_(pool),
      appId_(std::move(appId)),
      verifier_(std::move(verifier)),
      options_(std::move(options)),
      names_(options_.nameThrottle, options_.throttleClock),
      peers_(options_.peerThrottle, options_.throttleClock) {}

bool AccountApi::prepare(std::string& error) {
    auto database = pool_.lease(error);
    return database && (*database)->migrate(AccountStore::migrations(), error);
}

std::vector<std::string> AccountApi::actions() { return {kActions.begin(), kActions.end()}; }

bool AccountApi::knows(const std::string& action) {
    return kActions.contains(action);
}

AccountAnswer AccountApi::answer(const AccountRequest& request)
{
    if (!knows(request.action)) return AccountAnswer{404, {}};
    const auto fields = requestFields(request.contentType, request.body);
    if (!fields) return refusal("MISSING_FIELDS", "The request cannot be read.");
    return handle(request.action, *fields, request.peer);
}

AccountAnswer AccountApi::handle(const std::string& action, const RequestFields& fields, const std::string& peer)
{
    const std::string* gameId = field(fields, "game_id");
    if (!gameId) return refusal("MISSING_FIELDS", "The game's id is missing.");
    if (*gameId != appId_) return refusal("INVALID_GAME_ID", "This game is not known to the account service.");
    std::string error;
    auto database = pool_.lease(error);
    if (!database) return unavailable(action.c_str(), error);
    if (action == "account/register") return registerAccount(fields, **database);
    if (action == "account/login-password") return loginPassword(fields, peer, **database);
    if (action == "account/login-oauth") return loginOAuth(fields, peer, **database);
    if (action == "account/connect-oauth") return connectOAuth(fields, **database);
    if (action == "game/get-progress") return getProgress(fields, **database);
    if (action == "game/save-progress") return saveProgress(fields, **database);
    return refusal("MISSING_FIELDS", "There is no such action.");
}

AccountAnswer AccountApi::registerAccount(const RequestFields& fields, Database& database)
{
    const std::string* name = field(fields, "username");
    const std::string* password = field(fields, "password");
    if (!name || !password || name->empty() || password->empty())
        return refusal("MISSING_FIELDS", "Fill in a login name and a password.");
    NewAccount account;
    account.username = asciiLower(*name);
    if (account.username.size() < kShortestName || account.username.size() > kLongestName)
        return refusal("USERNAME_LENGTH", "Login name length from 3 to 20 characters.");
    if (!std::all_of(account.username.begin(), account.username.end(), isNameCharacter))
        return refusal("INVALID_USERNAME", "A login name holds only letters, digits, dots, dashes and underscores.");
    if (password->size() < kShortestPassword || password->size() > kLongestPassword)
        return refusal("PASSWORD_LENGTH", "Password length from 3 to 128 characters.");
    account.email = asciiLower(valueOr(fields, "email"));
    if (!account.email.empty() && !looksLikeEmail(account.email))
        return refusal("INVALID_EMAIL", "That email address does not look right.");
    account.nickname = valueOr(fields, "nickname");
    account.referralCode = valueOr(fields, "referral_code");
    if (account.nickname.size() > kLongestOptional || account.referralCode.size() > kLongestOptional)
        return refusal("FIELD_TOO_LONG", "The nickname or referral code is too long.");
    account.gender = gender(valueOr(fields, "gender"));

    auto hash = hashPassword(*password, options_.passwordCost);
    if (!hash) return unavailable("register", "the password could not be hashed");
    account.passwordHash = std::move(*hash);

    std::string error;
    std::int64_t id = 0;
    AccountStore store(database);
    switch (store.create(account, options_.unixNow(), id, error)) {
        case CreateOutcome::Created:
            return openSession(id, database);
        case CreateOutcome::UsernameTaken:
            return refusal("EXISTING_USERNAME_EMAIL", "That login name is taken.");
        case CreateOutcome::EmailTaken:
            return refusal("EXISTING_EMAIL", "That email is used by another account.");
        case CreateOutcome::Failed:
            break;
    }
    return unavailable("register", error);
}

AccountAnswer AccountApi::loginPassword(const RequestFields& fields, const std::string& peer, Database& database)
{
    const std::string* name = field(fields, "username");
    const std::string* password = field(fields, "password");
    if (!name || !password) return refusal("MISSING_FIELDS", "Fill in a login name and a password.");
    const std::string username = asciiLower(*name);
    const std::string nameKey = "name:" + username.substr(0, 64);
    const std::string peerKey = "peer:" + peer;
    const auto wait = std::max(names_.waitFor(nameKey), peers_.waitFor(peerKey));
    if (wait.count() > 0) return refusal("TOO_MANY_ATTEMPTS", waitMessage(wait));

    std::string error;
    std::optional<StoredAccount> account;
    if (username.size() <= kLongestName && !AccountStore(database).findByUsername(username, account, error))
        return unavailable("login-password", error);
    // An unknown name costs the same hashing as a wrong password: timing tells nothing.
    const bool matches = passwordMatches(account ? account->passwordHash : decoyPasswordHash(options_.passwordCost),
                                         password->substr(0, kLongestPassword + 1));
    if (!account || !matches) {
        names_.failed(nameKey);
        peers_.failed(peerKey);
        return refusal("INVALID_USN_PWD", "Wrong login name or password.");
    }
    names_.succeeded(nameKey);
    return openSession(account->id, database);
}

AccountAnswer AccountApi::loginOAuth(const RequestFields& fields, const std::string& peer, Database& database)
{
    const std::string peerKey = "peer:" + peer;
    if (const auto wait = peers_.waitFor(peerKey); wait.count() > 0)
        return refusal("TOO_MANY_ATTEMPTS", waitMessage(wait));
    AccountAnswer answer;
    const auto identity = facebookIdentity(fields, answer);
    if (!identity) {
        peers_.failed(peerKey);
        return answer;
    }
    std::string error;
    std::optional<std::int64_t> account;
    if (!AccountStore(database).linkedAccount(kFacebook, identity->id, account, error))
        return unavailable("login-oauth", error);
    if (!account) return refusal("NON_EXISTING_OAUTH", "This Facebook account is not connected to an account yet.");
    return openSession(*account, database);
}

AccountAnswer AccountApi::connectOAuth(const RequestFields& fields, Database& database)
{
    AccountAnswer answer;
    const auto account = sessionAccount(fields, database, answer);
    if (!account) return answer;
    const auto identity = facebookIdentity(fields, answer);
    if (!identity) return answer;
    std::string error;
    switch (AccountStore(database).link(*account, kFacebook, identity->id, error)) {
        case LinkOutcome::Linked:
        case LinkOutcome::AlreadyThisAccount:
            return success({});
        case LinkOutcome::LinkedElsewhere:
            return refusal("EXISTING_OAUTH", "This Facebook account is connected to another account.");
        case LinkOutcome::AccountHasOther:
            return refusal("OAUTH_ALREADY_CONNECTED", "This account is connected to another Facebook account.");
        case LinkOutcome::Failed:
            break;
    }
    return unavailable("connect-oauth", error);
}

AccountAnswer AccountApi::getProgress(const RequestFields& fields, Database& database)
{
    AccountAnswer answer;
    const auto account = sessionAccount(fields, database, answer);
    if (!account) return answer;
    std::string error;
    std::optional<StoredProgress> saved;
    if (!AccountStore(database).progress(*account, saved, error)) return unavailable("get-progress", error);
    StoredProgress progress = saved.value_or(StoredProgress{});
    // Without send_data the caller only asks whether, and when, something was saved.
    if (!truthy(valueOr(fields, "send_data"))) progress.data.clear();
    return success({{"data", &progress.data}, {"meta", &progress.meta}}, &progress.savedAt);
}

AccountAnswer AccountApi::saveProgress(const RequestFields& fields, Database& database)
{
    AccountAnswer answer;
    const auto account = sessionAccount(fields, database, answer);
    if (!account) return answer;
    const std::string* data = field(fields, "data");
    if (!data) return refusal("MISSING_FIELDS", "There is no progress to save.");
    const StoredProgress progress{*data, valueOr(fields, "meta"), options_.unixNow()};
    std::string error;
    if (!AccountStore(database).saveProgress(*account, progress, error)) return unavailable("save-progress", error);
    return success({}, &progress.savedAt);
}

AccountAnswer AccountApi::openSession(std::int64_t accountId, Database& database)
{
    const std::string token = newSecretToken();
    const std::int64_t now = options_.unixNow();
    std::string error;
    AccountStore store(database);
    if (!store.dropExpiredSessions(now, error) ||
        !store.addSession(secretTokenDigest(token), accountId, now + options_.sessionLifetime.count(), error))
        return unavailable("session", error);
    return success({{"session", &token}});
}

std::optional<std::int64_t> AccountApi::sessionAccount(const RequestFields& fields, Database& database,
                                                       AccountAnswer& refusalAnswer)
{
    const std::string* session = field(fields, "session");
    if (!session || session->empty()) {
        refusalAnswer = refusal("INVALID_SESSION", "Please log in again.");
        return std::nullopt;
    }
    std::string error;
    std::optional<std::int64_t> account;
    if (!AccountStore(database).sessionAccount(secretTokenDigest(*session), options_.unixNow(), account, error)) {
        refusalAnswer = unavailable("session", error);
        return std::nullopt;
    }
    if (!account) refusalAnswer = refusal("INVALID_SESSION", "Please log in again.");
    return account;
}

std::optional<FacebookIdentity> AccountApi::facebookIdentity(const RequestFields& fields, AccountAnswer& refusalAnswer)
{
    const std::string* service = field(fields, "service");
    const std::string* token = field(fields, "token");
    if (!service || !token || token->empty()) {
        refusalAnswer = refusal("MISSING_FIELDS", "The Facebook login is missing.");
        return std::nullopt;
    }
    if (*service != kFacebook) {
        refusalAnswer = refusal("NOT_SUPPORTED_OAUTH_PROVIDER", "Only Facebook logins are supported.");
        return std::nullopt;
    }
    std::string why;
    auto identity = token->size() <= kLongestToken ? verifier_->verify(*token, why) : std::nullopt;
    if (!identity) {
        logLine("account: a Facebook token was refused: %s", why.c_str());
        refusalAnswer = refusal("INVALID_OAUTH_TOKEN", "Facebook did not accept the login.");
    }
    return identity;
}

AccountAnswer AccountApi::unavailable(const char* action, const std::string& error)
{
    logLine("account %s failed: %s", action, error.c_str());
    return refusal("SERVICE_UNAVAILABLE", "The account service cannot answer now. Try again later.");
}

}  // namespace server
