/*
 * Answers account requests as JSON, without touching the network. answer parses the body, handle
 * checks the game's id and the text, leases a database and passes both to one handler per action.
 * Handlers check the fields before they spend a rate-limit turn, hash a password or ask Facebook,
 * and reach the tables through short-lived AccountStore objects. Helpers that can refuse return an
 * empty optional and fill in an answer, which the handler returns as it is. The store is only
 * given digests of session tokens; the token itself goes out once, in the answer that opens the
 * session.
 */
#include "account/account_api.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <set>

#include "account/account_store.h"
#include "app/secret_token.h"
#include "app/server_log.h"
#include "app/text_rules.h"

namespace server {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The limits here count bytes, not characters. The refusal texts in registerAccount spell out 3,
// 20 and 128 themselves, so change both together.
constexpr std::size_t kShortestName = 3;
constexpr std::size_t kLongestName = 20;
// The game's own form lets three-letter passwords through; Argon2id and the login throttle are
// what stand between them and a guesser.
constexpr std::size_t kShortestPassword = 3;
constexpr std::size_t kLongestPassword = 128;
constexpr std::size_t kLongestEmail = 254;
// Applies to the nickname and the referral code, each on its own. In bytes, 22 characters of three
// bytes each make 66 and are refused.
constexpr std::size_t kLongestOptional = 64;
// A longer Facebook token is refused without being sent to the verifier.
constexpr std::size_t kLongestToken = 4096;
constexpr const char* kFacebook = "facebook";

// The service makes its routes from this set and answer checks against it, but handle picks the
// handler with its own chain of comparisons. A new action needs an entry here and a branch there;
// with the entry alone it ends in handle's last refusal.
const std::set<std::string, std::less<>> kActions = {
    "account/register",  "account/login-password", "account/login-oauth", "account/connect-oauth",
    "game/get-progress", "game/save-progress",     "account/logout",
};

// The status stays 200, so callers that need another one set it afterwards, as unavailable and
// busy do. The writer escapes the message, so quotes in it cannot break the JSON.
AccountAnswer refusal(const char* errorCode, const std::string& message)
{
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
    AccountAnswer answer(json.GetString());
    answer.outcome = errorCode;
    return answer;
}

// A success with text members, in order.
std::string success(std::initializer_list<std::pair<const char*, const std::string*>> members,
                    const std::int64_t* timestamp = nullptr) {
    // The members are pointers to the caller's strings and are read only during this call. A
    // timestamp of 1700000000 and no members give {"success":true,"timestamp":1700000000}; a null
    // timestamp leaves the key out.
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

// Null means the field was not sent, which callers tell apart from a field sent empty. The pointer
// leads into fields and lasts only as long as they do.
const std::string* field(const RequestFields& fields, const char* name) {
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : &found->second;
}

// The fallback stands in for a missing field only; one sent empty comes back empty.
std::string valueOr(const RequestFields& fields, const char* name, std::string fallback = {}) {
    const std::string* value = field(fields, name);
    return value ? *value : fallback;
}

// Changes A to Z only, whatever the locale, so the bytes of longer UTF-8 characters stay as they
// are.
std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Expects text already in lower case: a capital letter fails here, so registerAccount runs
// asciiLower first.
bool isNameCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// A rough check of shape, not of whether the address exists: "a@b" passes, while "@b", "a@",
// "a@b@c" and "a b@c" fail. Taking each byte as unsigned lets non-ASCII letters through, which a
// signed char would count as below a space.
bool looksLikeEmail(const std::string& email) {
    const auto at = email.find('@');
    return email.size() <= kLongestEmail && at != std::string::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string::npos &&
           std::none_of(email.begin(), email.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

// A missing or unknown value becomes "other" instead of refusing the registration.
std::string gender(const std::string& text) {
    return text == "male" || text == "female" ? text : "other";
}

// Ignores case, so "Yes" and "TRUE" count. A missing field arrives as an empty string and is
// false.
bool truthy(const std::string& text) {
    const std::string lower = asciiLower(text);
    return lower == "true" || lower == "1" || lower == "yes";
}

// Rounds up, so nobody is told to return before the wait is over: 1200 ms becomes 2 seconds. The
// floor of 1 keeps the Retry-After header, which is sent only above 0.
int wholeSeconds(std::chrono::milliseconds wait)
{
    return static_cast<int>(std::max<std::int64_t>(1, std::chrono::ceil<std::chrono::seconds>(wait).count()));
}

// The same number goes into the text for the player and into Retry-After. The status remains 200,
// so the game can read the refusal.
AccountAnswer tooMany(const char* what, int seconds)
{
    AccountAnswer answer =
        refusal("TOO_MANY_ATTEMPTS",
                std::string("Too many ") + what + ". Try again in " + std::to_string(seconds) + " seconds.");
    answer.retryAfterSeconds = seconds;
    return answer;
}

}  // namespace

// The limiters and the hashing gate read options_, not the parameter, which has been moved from by
// then. That works because the class declares options_ before them, and members are built in the
// order of declaration. pool is kept by reference and must outlive this object.
AccountApi::AccountApi(DatabasePool& pool, std::string appId, std::shared_ptr<FacebookTokenVerifier> verifier,
                       AccountApiOptions options)
        : pool_(pool), appId_(std::move(appId)), verifier_(std::move(verifier)), options_(std::move(options)),
          registrations_(options_.registrationsPerMinute),
          facebookLogins_(options_.facebookLogins ? options_.facebookLogins : std::make_shared<AddressRateLimit>(60)),
          hashing_(options_.hashingSlots, options_.hashingQueue)
{}

// Has to succeed before requests are handled, since the handlers use both sets of tables: the
// accounts and the counts of login attempts. The first step that fails ends it and leaves its
// reason in error.
bool AccountApi::prepare(std::string& error) {
    auto database = pool_.lease(error);
    return database && (*database)->migrate(AccountStore::migrations(), error) &&
        (*database)->migrate(LoginAttempts::migrations(), error);
}

// False means the hash was not run and callers answer busy. Their lambdas write to locals by
// reference, which they read straight after a true result, so the work must be finished when this
// returns.
bool AccountApi::hashed(const std::function<void()>& hash) { return hashing_.run(hash); }

std::vector<std::string> AccountApi::actions() { return {kActions.begin(), kActions.end()}; }

bool AccountApi::knows(const std::string& action) {
    return kActions.contains(action);
}

AccountAnswer AccountApi::answer(const AccountRequest& request)
{
    // Checked before the body is parsed. The empty body makes the service send no content type
    // with the 404.
    if (!knows(request.action)) return AccountAnswer{404, {}};
    const auto fields = requestFields(request.contentType, request.body);
    if (!fields) return refusal("MISSING_FIELDS", "The request cannot be read.");
    return handle(request.action, *fields, request.peer);
}

// The id and the text are checked before the lease, so a request refused for them takes no
// connection. The lease then lasts until the handler has returned, through hashing and the
// Facebook check too.
AccountAnswer AccountApi::handle(const std::string& action, const RequestFields& fields, const std::string& peer)
{
    const std::string* gameId = field(fields, "game_id");
    if (!gameId) return refusal("MISSING_FIELDS", "The game's id is missing.");
    if (*gameId != appId_) return refusal("INVALID_GAME_ID", "This game is not known to the account service.");
    // Whatever is stored comes back inside JSON answers, which must stay valid.
    for (const auto& [key, value] : fields)
        if (!isValidUtf8(key) || !isValidUtf8(value))
            return refusal("INVALID_TEXT", "The request holds text that is not UTF-8.");
    std::string error;
    auto database = pool_.lease(error);
    if (!database) return unavailable(action.c_str(), error);
    if (action == "account/register") return registerAccount(fields, peer, **database);
    if (action == "account/login-password") return loginPassword(fields, peer, **database);
    if (action == "account/login-oauth") return loginOAuth(fields, peer, **database);
    if (action == "account/connect-oauth") return connectOAuth(fields, peer, **database);
    if (action == "game/get-progress") return getProgress(fields, **database);
    if (action == "game/save-progress") return saveProgress(fields, **database);
    if (action == "account/logout") return logout(fields, **database);
    // Reached only when handle is called directly with an unknown action; answer has turned those
    // away before.
    return refusal("MISSING_FIELDS", "There is no such action.");
}

// Checks the form, then the address's allowance, then hashes, and opens the transaction last.
AccountAnswer AccountApi::registerAccount(const RequestFields& fields, const std::string& peer, Database& database)
{
    const std::string* name = field(fields, "username");
    const std::string* password = field(fields, "password");
    if (!name || !password || name->empty() || password->empty())
        return refusal("MISSING_FIELDS", "Fill in a login name and a password.");
    NewAccount account;
    // Names are kept in lower case and loginPassword lowers them the same way, so "Anna" and
    // "anna" are one account.
    account.username = asciiLower(*name);
    if (account.username.size() < kShortestName || account.username.size() > kLongestName)
        return refusal("USERNAME_LENGTH", "Login name length from 3 to 20 characters.");
    if (!std::all_of(account.username.begin(), account.username.end(), isNameCharacter))
        return refusal("INVALID_USERNAME", "A login name holds only letters, digits, dots, dashes and underscores.");
    if (password->size() < kShortestPassword || password->size() > kLongestPassword)
        return refusal("PASSWORD_LENGTH", "Password length from 3 to 128 characters.");
    // The email is optional: left out or empty, it skips the check and is stored empty.
    account.email = asciiLower(valueOr(fields, "email"));
    if (!account.email.empty() && !looksLikeEmail(account.email))
        return refusal("INVALID_EMAIL", "That email address does not look right.");
    account.nickname = valueOr(fields, "nickname");
    account.referralCode = valueOr(fields, "referral_code");
    if (account.nickname.size() > kLongestOptional || account.referralCode.size() > kLongestOptional)
        return refusal("FIELD_TOO_LONG", "The nickname or referral code is too long.");
    if (!isShowableName(account.nickname))
        return refusal("INVALID_NICKNAME", "A nickname cannot hold invisible or reordering characters.");
    account.gender = gender(valueOr(fields, "gender"));
    // Asked only once the whole form has passed, so a mistyped form never reaches the limiter. A
    // name that turns out to be taken does.
    if (const auto wait = registrations_.retryAfter(peer, AddressRateLimit::Clock::now()); wait.count() > 0)
        return tooMany("new accounts from here", static_cast<int>(wait.count()));

    std::optional<std::string> hash;
    // Hashed before the transaction opens, so the slow Argon2id work does not hold it open. A full
    // gate answers BUSY, while a hash that ran and failed leaves hash empty and answers STORAGE.
    if (!hashed([&] { hash = hashPassword(*password, options_.passwordCost); })) return busy();
    if (!hash) return unavailable("register", "the password could not be hashed");
    account.passwordHash = std::move(*hash);

    // The account and its first session are stored together or not at all.
    std::string error;
    AccountAnswer answer;
    // The lambda's result decides: true keeps the rows, false undoes them. The answer is set on
    // the way and returned after the transaction has ended.
    database.transaction([&] {
        std::int64_t id = 0;
        switch (AccountStore(database).create(account, options_.unixNow(), id, error)) {
        case CreateOutcome::Created:
            answer = openSession(id, database);
            // openSession answers 200 only when the session was stored. On its 503 the new account
            // is undone as well, so the player can register the same name again.
            return answer.status == 200;
        case CreateOutcome::UsernameTaken:
            answer = refusal("EXISTING_USERNAME_EMAIL", "That login name is taken.");
            return false;
        case CreateOutcome::EmailTaken:
            answer = refusal("EXISTING_EMAIL", "That email is used by another account.");
            return false;
        case CreateOutcome::Failed:
            answer = unavailable("register", error);
            return false;
        }
        return false;
    });
    return answer;
}

AccountAnswer AccountApi::loginPassword(const RequestFields& fields, const std::string& peer, Database& database)
{
    const std::string* name = field(fields, "username");
    const std::string* password = field(fields, "password");
    if (!name || !password) return refusal("MISSING_FIELDS", "Fill in a login name and a password.");
    const std::string username = asciiLower(*name);
    // Cut to 64 bytes so that a huge name cannot make a huge key: with the 13 bytes of the prefix
    // it is at most 77. The prefixes keep names and addresses apart in the shared counts.
    const std::string nameKey = "account-name:" + username.substr(0, 64);
    const std::string addressKey = "account-address:" + peer;
    LoginAttempts names(database, options_.nameTurns, options_.attemptClock);
    LoginAttempts addresses(database, options_.addressTurns, options_.attemptClock);
    // Both turns or neither: a refusal on one counts nothing on the other.
    std::optional<std::chrono::milliseconds> nameWait, addressWait;
    // An empty result means the counts failed, zero that the turn was taken, and more than zero
    // how long to wait. If the name's turn was taken but the address must wait, returning false
    // undoes the name's turn.
    database.transaction([&] {
        nameWait = names.take({nameKey});
        if (!nameWait || nameWait->count() > 0) return false;
        addressWait = addresses.take({addressKey});
        return addressWait && addressWait->count() == 0;
    });
    // An empty addressWait is a failure only if the name got its turn; when the name has to wait,
    // the address was never asked. With a name wait of 1200 ms, the next lines take 0 for the
    // address and answer 2 seconds.
    if (!nameWait || (nameWait->count() == 0 && !addressWait))
        return unavailable("login-password", "the login counts could not be kept");
    const auto wait = std::max(*nameWait, addressWait.value_or(std::chrono::milliseconds(0)));
    if (wait.count() > 0) return tooMany("failed logins", wholeSeconds(wait));

    std::string error;
    std::optional<StoredAccount> account;
    // registerAccount allows no name above the limit, so the lookup is skipped for a longer one.
    // account then stays empty and the request goes on like any unknown name.
    if (username.size() <= kLongestName && !AccountStore(database).findByUsername(username, account, error))
        return unavailable("login-password", error);
    // An unknown name costs the same hashing as a wrong password: timing tells nothing.
    bool matches = false;
    // The password is cut at 129 bytes, one above the limit, which bounds the work. Cut at 128, a
    // longer password that starts with the right one would match; the extra byte makes it differ.
    if (!hashed([&] {
            matches = passwordMatches(account ? account->passwordHash : decoyPasswordHash(options_.passwordCost),
                                      password->substr(0, kLongestPassword + 1));
        }))
        return busy();
    // One answer for both cases, so it does not tell which names exist. The turns taken above stay
    // spent.
    if (!account || !matches) return refusal("INVALID_USN_PWD", "Wrong login name or password.");
    // The right password costs no turn, but forgives none of the failures before it.
    if (!names.giveBack({nameKey}) || !addresses.giveBack({addressKey}))
        return unavailable("login-password", "the login counts could not be kept");
    return openSession(account->id, database);
}

AccountAnswer AccountApi::loginOAuth(const RequestFields& fields, const std::string& peer, Database& database)
{
    AccountAnswer answer;
    const auto identity = facebookIdentity(fields, peer, answer);
    if (!identity) return answer;
    std::string error;
    std::optional<std::int64_t> account;
    // False is a storage failure; true with an empty account means that nobody has linked this
    // identity. No account is created here: the player needs one first and links it through
    // connectOAuth.
    if (!AccountStore(database).linkedAccount(kFacebook, identity->id, account, error))
        return unavailable("login-oauth", error);
    if (!account) return refusal("NON_EXISTING_OAUTH", "This Facebook account is not connected to an account yet.");
    return openSession(*account, database);
}

AccountAnswer AccountApi::connectOAuth(const RequestFields& fields, const std::string& peer, Database& database)
{
    AccountAnswer answer;
    // The session comes first, so a request without a valid one uses no Facebook allowance and no
    // round trip.
    const auto account = sessionAccount(fields, database, answer);
    if (!account) return answer;
    const auto identity = facebookIdentity(fields, peer, answer);
    if (!identity) return answer;
    std::string error;
    switch (AccountStore(database).link(*account, kFacebook, identity->id, error)) {
        // Connecting the same pair again counts as success, so a client that lost the first answer
        // can simply repeat the request.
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
    // An account that has never saved is not an error: saved stays empty and the answer is a
    // success built from a default StoredProgress.
    if (!AccountStore(database).progress(*account, saved, error)) return unavailable("get-progress", error);
    StoredProgress progress = saved.value_or(StoredProgress{});
    // Without send_data the caller only asks whether, and when, something was saved.
    if (!truthy(valueOr(fields, "send_data"))) progress.data.clear();
    // Without send_data the "data" member is still there, as an empty string, and meta and the
    // timestamp are sent either way.
    return success({{"data", &progress.data}, {"meta", &progress.meta}}, &progress.savedAt);
}

AccountAnswer AccountApi::saveProgress(const RequestFields& fields, Database& database)
{
    AccountAnswer answer;
    const auto account = sessionAccount(fields, database, answer);
    if (!account) return answer;
    const std::string* data = field(fields, "data");
    // Only a missing field is refused: empty data is saved as it is, and a missing meta is saved
    // as empty text.
    if (!data) return refusal("MISSING_FIELDS", "There is no progress to save.");
    // The clock is read once, so the stored time and the timestamp in the answer are the same.
    const StoredProgress progress{*data, valueOr(fields, "meta"), options_.unixNow()};
    std::string error;
    if (!AccountStore(database).saveProgress(*account, progress, error)) return unavailable("save-progress", error);
    return success({}, &progress.savedAt);
}

AccountAnswer AccountApi::logout(const RequestFields& fields, Database& database)
{
    const std::string* session = field(fields, "session");
    if (!session || session->empty()) return refusal("INVALID_SESSION", "There is no session to end.");
    std::string error;
    bool ended = false;
    // Works on the digest alone, without looking up the account. ended tells whether there was
    // such a session, so logging out twice with one token gets INVALID_SESSION the second time.
    if (!AccountStore(database).dropSession(secretTokenDigest(*session), ended, error))
        return unavailable("logout", error);
    if (!ended) return refusal("INVALID_SESSION", "There is no session to end.");
    return success({});
}

// Shared by registration, inside its transaction, and by both logins, outside one.
AccountAnswer AccountApi::openSession(std::int64_t accountId, Database& database)
{
    const std::string token = newSecretToken();
    const std::int64_t now = options_.unixNow();
    std::string error;
    AccountStore store(database);
    // Expired sessions are cleared whenever a new one opens. With the default lifetime of 30 days,
    // or 2,592,000 seconds, a session opened at 1,700,000,000 expires at 1,702,592,000.
    if (!store.dropExpiredSessions(now, error) ||
        !store.addSession(secretTokenDigest(token), accountId, now + options_.sessionLifetime.count(), error))
        return unavailable("session", error);
    return success({{"session", &token}});
}

// refusalAnswer is filled in exactly when the result is empty. A missing or unknown session asks
// the player to log in again; a storage failure answers 503 instead, so it does not look like a
// lost session.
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

// Fills in refusalAnswer whenever the result is empty. The fields and the service name are checked
// before the limiter, so a malformed request uses none of the allowance.
std::optional<FacebookIdentity> AccountApi::facebookIdentity(const RequestFields& fields, const std::string& peer,
                                                             AccountAnswer& refusalAnswer)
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
    // Each check is a Graph round trip: one allowance per address on every way in.
    if (const auto wait = facebookLogins_->retryAfter(peer, AddressRateLimit::Clock::now()); wait.count() > 0) {
        refusalAnswer = tooMany("Facebook logins", static_cast<int>(wait.count()));
        return std::nullopt;
    }
    std::string why;
    // An oversized token skips the verifier and leaves identity empty, so it is refused like one
    // Facebook rejected, with no reason in the log line.
    auto identity = token->size() <= kLongestToken ? verifier_->verify(*token, why) : std::nullopt;
    if (!identity) {
        logLine("account: a Facebook token was refused: %s", why.c_str());
        refusalAnswer = refusal("INVALID_OAUTH_TOKEN", "Facebook did not accept the login.");
    }
    return identity;
}

// The details go to the log only; the player gets a general text. The body keeps the usual refusal
// form, but with 503 and a Retry-After of 5 seconds.
AccountAnswer AccountApi::unavailable(const char* action, const std::string& error)
{
    logLine("account %s: storage error: %s", action, error.c_str());
    AccountAnswer answer = refusal("STORAGE", "The account service cannot store anything now. Try again later.");
    answer.status = 503;
    answer.retryAfterSeconds = 5;
    return answer;
}

// Asks for a shorter wait than unavailable, 1 second, since a hashing slot frees up as soon as a
// running hash ends.
AccountAnswer AccountApi::busy()
{
    AccountAnswer answer = refusal("BUSY", "The account service is busy. Try again in a moment.");
    answer.status = 503;
    answer.retryAfterSeconds = 1;
    return answer;
}

}  // namespace server
