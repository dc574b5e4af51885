#pragma once
// The account service's tables: accounts, their sessions, their Facebook links and their
// progress. Schema versions 200–299 belong to this store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace server {

struct NewAccount {
    std::string username;
    std::string passwordHash;
    std::string email;  // empty: none
    std::string nickname;
    std::string gender;
    std::string referralCode;
};

struct StoredAccount {
    std::int64_t id = 0;
    std::string passwordHash;
};

struct StoredProgress {
    std::string data;
    std::string meta;
    std::int64_t savedAt = 0;
};

enum class CreateOutcome { Created, UsernameTaken, EmailTaken, Failed };
enum class LinkOutcome { Linked, AlreadyThisAccount, LinkedElsewhere, AccountHasOther, Failed };

class AccountStore {
public:
    static const std::vector<Migration>& migrations();

    explicit AccountStore(Database& database) : database_(database) {}

    // Every call returns false when the database failed, with error saying why; lookups then
    // leave `found` empty.
    CreateOutcome create(const NewAccount& account, std::int64_t now, std::int64_t& id, std::string& error);
    bool findByUsername(const std::string& username, std::optional<StoredAccount>& found, std::string& error);

    bool addSession(const std::string& tokenDigest, std::int64_t accountId, std::int64_t expiresAt, std::string& error);
    // The account of a session that has not expired at now.
    bool sessionAccount(const std::string& tokenDigest, std::int64_t now, std::optional<std::int64_t>& found,
                        std::string& error);
    bool dropExpiredSessions(std::int64_t now, std::string& error);
    // Ends a session; ended says whether there was one.
    bool dropSession(const std::string& tokenDigest, bool& ended, std::string& error);

    bool linkedAccount(const std::string& service, const std::string& subject, std::optional<std::int64_t>& found,
                       std::string& error);
    LinkOutcome link(std::int64_t accountId, const std::string& service, const std::string& subject,
                     std::string& error);

    bool saveProgress(std::int64_t accountId, const StoredProgress& progress, std::string& error);
    bool progress(std::int64_t accountId, std::optional<StoredProgress>& found, std::string& error);

private:
    Database& database_;
};

}  // namespace server
