#pragma once
// The game server's records: players (found by the Facebook id the server checked), their
// login tickets, their files, and the best time of every player in every round. Every
// statement is prepared; nothing that came over the wire is ever part of SQL text.
//
// A store is a light view over one connection: make one where the connection is used (one
// thread at a time). The schema steps are game store versions 100 to 199, with the shared
// login counts (app/login_attempts.h) its socket logins take turns in.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "facebook/token_verifier.h"
#include "storage/database.h"

namespace server {

// Seconds since the epoch; injectable so that expiry and "created" times are testable.
using Clock = std::function<std::int64_t()>;
std::int64_t systemSeconds();

struct PlayerRecord {
    std::int64_t id = 0;
    std::string facebookId;
    std::string name;  // as Facebook gave it
    std::int64_t coin = 0;
    std::int64_t timePlayed = 0;   // seconds, as the client last told
    std::int64_t timeCurrent = 0;  // seconds, as the client last told
};

// One line of a ranking: a player's best time in one round.
struct RankingEntry {
    std::int64_t playerId = 0;
    std::string facebookId;
    std::string name;
    int round = 0;
    std::int64_t timePlay = 0;
    std::int64_t timeCreate = 0;
};

// Failed: the database did not take it (nothing of it was kept).
enum class ScoreOutcome { NewBest, NotBetter, Refused, Failed };

class GameStore {
public:
    static constexpr int kFirstRound = 0;  // the tutorial
    static constexpr int kLastRound = 13;
    static constexpr std::int64_t kTicketLifetimeSeconds = 24 * 60 * 60;
    static constexpr std::size_t kRankingSize = 100;
    // The longest round anyone plays: a week of seconds.
    static constexpr std::int64_t kLongestPlaySeconds = 7 * 24 * 60 * 60;

    GameStore(Database& database, Clock clock);

    static const std::vector<Migration>& migrations();

    // The player of that Facebook identity, made on first sight; the name follows Facebook's.
    std::optional<PlayerRecord> playerForFacebook(const FacebookIdentity& identity);
    std::optional<PlayerRecord> player(std::int64_t id);

    // A new ticket for the player, in the clear: only its hash is kept. The player's older
    // tickets stop working.
    std::optional<std::string> issueTicket(std::int64_t playerId);
    // The player the live ticket belongs to.
    std::optional<std::int64_t> playerForTicket(const std::string& ticket);

    bool saveFile(const std::string& path, const Blob& content);
    std::optional<Blob> loadFile(const std::string& path);

    // Keeps the lower of the stored and the new time of that round. Refused outside the rounds,
    // for a time not above 0 or past the longest round, or for an unknown player.
    ScoreOutcome submitScore(std::int64_t playerId, int round, std::int64_t timePlay);

    // The fastest players of one round.
    std::vector<RankingEntry> roundRanking(int round, std::size_t limit = kRankingSize);
    // Everyone by how far they got: the highest round passed first, then its time.
    std::vector<RankingEntry> progressRanking(std::size_t limit = kRankingSize);
    // The same, among the given Facebook ids only.
    std::vector<RankingEntry> friendsRanking(const std::vector<std::string>& facebookIds,
                                             std::size_t limit = kRankingSize);
    // 1 for the first of the progress ranking; 0 before a first score (or when the database
    // fails). Read from the rank counts, so it costs the same with a million players ahead.
    std::int64_t rankOf(std::int64_t playerId);
    // The player's place in one round, 1 for the fastest; 0 without a time there.
    std::int64_t roundRankOf(std::int64_t playerId, int round);

    bool updatePlayTimes(std::int64_t playerId, std::int64_t timePlayed, std::int64_t timeCurrent);
    // Coins a player may gain in one window of time, however many requests it sends; spending
    // is not counted.
    static constexpr std::int64_t kCoinBudget = 5000;
    static constexpr std::int64_t kCoinBudgetSeconds = 60 * 60;

    // The new coin count; nullopt when it would fall below 0, when the player's budget of
    // gains would be passed (overBudget set), or for an unknown player.
    std::optional<std::int64_t> addCoin(std::int64_t playerId, std::int64_t delta, bool* overBudget = nullptr);

private:
    Database& database_;
    Clock clock_;
};

}  // namespace server
