/*
 * Runs the SQL for accounts, sessions, OAuth links and saved progress, one or two statements per
 * call, through the Database it was given. Failed queries pass through one helper that hands the
 * message to the caller, which keeps a database failure apart from an empty result. The store
 * caches nothing, so uniqueness rests on the table constraints: account creation and linking
 * insert first and look for the reason only when no row comes back. The migrations must have been
 * applied before the other calls can work, and the current time is supplied by the caller.
 */
#include "account/account_store.h"

namespace server {

namespace {

// True means failure. error is written only then, so after a success it still holds whatever the
// caller had in it.
bool failed(const SqlResult& result, std::string& error) {
    if (result) return false;
    error = result.error;
    return true;
}

}  // namespace

const std::vector<Migration>& AccountStore::migrations() {
    // Order matters: account_users comes first because the session, link and progress tables
    // reference it. Step 200 carries two texts because automatic ids are spelled INTEGER PRIMARY
    // KEY in SQLite and BIGSERIAL in PostgreSQL.
    static const std::vector<Migration> steps = {
        {200,
         "CREATE TABLE account_users (id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE, "
         "password_hash TEXT NOT NULL, email TEXT UNIQUE, nickname TEXT NOT NULL, gender TEXT NOT NULL, "
         "referral_code TEXT NOT NULL, created_at BIGINT NOT NULL)",
         "CREATE TABLE account_users (id BIGSERIAL PRIMARY KEY, username TEXT NOT NULL UNIQUE, "
         "password_hash TEXT NOT NULL, email TEXT UNIQUE, nickname TEXT NOT NULL, gender TEXT NOT NULL, "
         "referral_code TEXT NOT NULL, created_at BIGINT NOT NULL)"},
        {201,
         "CREATE TABLE account_sessions (token_digest TEXT PRIMARY KEY, "
         "account_id BIGINT NOT NULL REFERENCES account_users(id), expires_at BIGINT NOT NULL)",
         {}},
        {202, "CREATE INDEX account_sessions_expiry ON account_sessions (expires_at)", {}},
        // One link per Facebook identity, and one Facebook identity per account.
        {203,
         "CREATE TABLE account_oauth (service TEXT NOT NULL, subject TEXT NOT NULL, "
         "account_id BIGINT NOT NULL REFERENCES account_users(id), PRIMARY KEY (service, subject), "
         "UNIQUE (account_id, service))",
         {}},
        {204,
         "CREATE TABLE account_progress (account_id BIGINT PRIMARY KEY REFERENCES account_users(id), "
         "data TEXT NOT NULL, meta TEXT NOT NULL, saved_at BIGINT NOT NULL)",
         {}},
    };
    return steps;
}

CreateOutcome AccountStore::create(const NewAccount& account, std::int64_t now, std::int64_t& id, std::string& error) {
    // The email column is UNIQUE, and NULLs do not collide there, so many accounts can go without
    // an email. Stored as empty strings, the second such account would be refused.
    const SqlValue email = account.email.empty() ? SqlValue(nullptr) : SqlValue(account.email);
    // A name or email taken at the same moment by another request simply inserts nothing.
    auto inserted = database_.query(
        "INSERT INTO account_users (username, password_hash, email, nickname, gender, referral_code, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING id",
        {account.username, account.passwordHash, email, account.nickname, account.gender, account.referralCode, now});
    if (failed(inserted, error)) return CreateOutcome::Failed;
    // RETURNING gives a row only for a real insert, so no row means a conflict. id is set only on
    // Created.
    if (!inserted.rows.empty()) {
        id = inserted.rows.front().integer(0);
        return CreateOutcome::Created;
    }
    // Finds out which constraint stopped the insert. If the name is not in the table, the email
    // was the conflict; if both are taken, UsernameTaken is reported.
    auto named = database_.query("SELECT 1 FROM account_users WHERE username = ?", {account.username});
    if (failed(named, error)) return CreateOutcome::Failed;
    return named.rows.empty() ? CreateOutcome::EmailTaken : CreateOutcome::UsernameTaken;
}

bool AccountStore::findByUsername(const std::string& username, std::optional<StoredAccount>& found,
                                  std::string& error) {
    // Cleared before the query, so a reused variable cannot pass off an earlier account as this
    // one. An unknown name returns true with found empty.
    found.reset();
    auto result = database_.query("SELECT id, password_hash FROM account_users WHERE username = ?", {username});
    if (failed(result, error)) return false;
    if (!result.rows.empty()) found = StoredAccount{result.rows.front().integer(0), result.rows.front().text(1)};
    return true;
}

bool AccountStore::addSession(const std::string& tokenDigest, std::int64_t accountId, std::int64_t expiresAt,
                              std::string& error) {
    // With no conflict clause, a digest already stored makes the call fail instead of changing
    // that session's account or expiry.
    return !failed(
        database_.query("INSERT INTO account_sessions (token_digest, account_id, expires_at) VALUES (?, ?, ?)",
                        {tokenDigest, accountId, expiresAt}),
        error);
}

bool AccountStore::sessionAccount(const std::string& tokenDigest, std::int64_t now, std::optional<std::int64_t>& found,
                                  std::string& error) {
    found.reset();
    // The bound is strict: a session with expires_at 1000 is found at 999 and not at 1000. Expired
    // rows are ignored here even before they are deleted.
    auto result = database_.query("SELECT account_id FROM account_sessions WHERE token_digest = ? AND expires_at > ?",
                                  {tokenDigest, now});
    if (failed(result, error)) return false;
    if (!result.rows.empty()) found = result.rows.front().integer(0);
    return true;
}

bool AccountStore::dropExpiredSessions(std::int64_t now, std::string& error) {
    // The exact complement of the lookup's condition, so no session that could still be found is
    // deleted. Deleting nothing counts as success.
    return !failed(database_.query("DELETE FROM account_sessions WHERE expires_at <= ?", {now}), error);
}

bool AccountStore::dropSession(const std::string& tokenDigest, bool& ended, std::string& error)
{
    auto dropped = database_.query("DELETE FROM account_sessions WHERE token_digest = ?", {tokenDigest});
    if (failed(dropped, error)) return false;
    // The digest is the primary key, so at most one row goes. ended keeps its old value when the
    // query fails.
    ended = dropped.changedRows > 0;
    return true;
}

bool AccountStore::linkedAccount(const std::string& service, const std::string& subject,
                                 std::optional<std::int64_t>& found, std::string& error) {
    found.reset();
    auto result =
        database_.query("SELECT account_id FROM account_oauth WHERE service = ? AND subject = ?", {service, subject});
    if (failed(result, error)) return false;
    if (!result.rows.empty()) found = result.rows.front().integer(0);
    return true;
}

LinkOutcome AccountStore::link(std::int64_t accountId, const std::string& service, const std::string& subject,
                               std::string& error) {
    // Either of two constraints can stop this insert: the identity is already linked, or the
    // account already has an identity for this service.
    auto inserted = database_.query(
        "INSERT INTO account_oauth (service, subject, account_id) VALUES (?, ?, ?) ON CONFLICT DO NOTHING "
        "RETURNING account_id",
        {service, subject, accountId});
    if (failed(inserted, error)) return LinkOutcome::Failed;
    if (!inserted.rows.empty()) return LinkOutcome::Linked;
    // The identity's owner tells the cases apart. With account 7 linked to A, linking 7 to A again
    // gives AlreadyThisAccount, 8 to A gives LinkedElsewhere, and 7 to an unlinked B finds no
    // owner and gives AccountHasOther.
    std::optional<std::int64_t> owner;
    if (!linkedAccount(service, subject, owner, error)) return LinkOutcome::Failed;
    if (owner) return *owner == accountId ? LinkOutcome::AlreadyThisAccount : LinkOutcome::LinkedElsewhere;
    return LinkOutcome::AccountHasOther;
}

bool AccountStore::saveProgress(std::int64_t accountId, const StoredProgress& progress, std::string& error) {
    // Keeps one row per account: a later save replaces data, meta and saved_at together, whatever
    // the earlier saved_at was.
    return !failed(
        database_.query("INSERT INTO account_progress (account_id, data, meta, saved_at) VALUES (?, ?, ?, ?) "
                        "ON CONFLICT (account_id) DO UPDATE SET data = excluded.data, "
                        "meta = excluded.meta, saved_at = excluded.saved_at",
                        {accountId, progress.data, progress.meta, progress.savedAt}),
        error);
}

bool AccountStore::progress(std::int64_t accountId, std::optional<StoredProgress>& found, std::string& error) {
    found.reset();
    auto result =
        database_.query("SELECT data, meta, saved_at FROM account_progress WHERE account_id = ?", {accountId});
    if (failed(result, error)) return false;
    if (!result.rows.empty()) {
        const auto& row = result.rows.front();
        // The indexes follow the SELECT's column order, so change the two together.
        found = StoredProgress{row.text(0), row.text(1), row.integer(2)};
    }
    return true;
}

}  // namespace server
