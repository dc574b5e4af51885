/*
 * Keeps players, login tickets, files, scores and coins in the database over one borrowed
 * connection, taking every time stamp from clock_. The steps of migrations() must have run before
 * the other methods are used. Scores are the most entangled part: submitScore changes the round's
 * best time, the player's furthest round and the rank counts in one transaction, and rankOf and
 * roundRankOf later add those counts up instead of walking the tables. The lists shown to players
 * sort by the same rules as those two ranks, so a change to one order has to be made in all of
 * them.
 */
#include "game/game_store.h"

#include <algorithm>
#include <chrono>

#include "app/login_attempts.h"
#include "app/secret_token.h"
#include "app/text_rules.h"
#include "game/rank_counts.h"

namespace server {

namespace {

// playerFrom reads these columns by position, so the list and its indexes must change together.
constexpr const char* kPlayerColumns = "id, fb_id, name, coin, time_played, time_current";
// The friends list is looked up in slices of this many ids, each slice padded with empty ids
// (no player has one), so one prepared statement serves every list length.
constexpr std::size_t kFacebookIdsPerLookup = 50;

PlayerRecord playerFrom(const SqlRow& row) {
    return {row.integer(0), row.text(1), row.text(2), row.integer(3), row.integer(4), row.integer(5)};
}

// Reads by position: player id, Facebook id, name, round, time, creation time. Each ranking query
// has to select its columns in this order.
RankingEntry rankingFrom(const SqlRow& row) {
    return {row.integer(0), row.text(1), row.text(2), static_cast<int>(row.integer(3)), row.integer(4),
            row.integer(5)};
}

std::vector<RankingEntry> rankingFrom(const SqlResult& result) {
    std::vector<RankingEntry> entries;
    for (const SqlRow& row : result.rows) entries.push_back(rankingFrom(row));
    return entries;
}

// The order of progressRanking, for rows gathered by several queries. Round 5 in 90 seconds comes
// before round 5 in 100, and both before round 4 in 10. The id settles equal times, so two
// different players never tie.
bool ranksBefore(const RankingEntry& a, const RankingEntry& b) {
    if (a.round != b.round) return a.round > b.round;
    if (a.timePlay != b.timePlay) return a.timePlay < b.timePlay;
    return a.playerId < b.playerId;
}

}  // namespace

std::int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The database is held by reference and must outlive the store. The clock must hold a callable
// function, since calling an empty std::function throws.
GameStore::GameStore(Database& database, Clock clock) : database_(database), clock_(std::move(clock)) {}

// The schema steps of the store, followed by those of the shared login counts. The list is built
// on the first call and lives until the program ends, so callers may keep the reference.
const std::vector<Migration>& GameStore::migrations() {
    // A step has a second SQL text where the databases need different types, such as BLOB and
    // BYTEA, and an empty one otherwise. Order matters from 109 on: the counts table is made, then
    // long times are cut to 604800, then the counts are filled from the scores. Filling before the
    // cut would count players under times their rows no longer hold. A best_round of -1 marks a
    // player without any score.
    static const std::vector<Migration> steps = {
        {100,
         "CREATE TABLE game_players (id INTEGER PRIMARY KEY AUTOINCREMENT, fb_id TEXT NOT NULL UNIQUE,"
         " name TEXT NOT NULL, coin BIGINT NOT NULL DEFAULT 0, time_played BIGINT NOT NULL DEFAULT 0,"
         " time_current BIGINT NOT NULL DEFAULT 0, best_round BIGINT NOT NULL DEFAULT -1,"
         " best_round_time BIGINT NOT NULL DEFAULT 0, best_round_created BIGINT NOT NULL DEFAULT 0,"
         " created_at BIGINT NOT NULL)",
         "CREATE TABLE game_players (id BIGSERIAL PRIMARY KEY, fb_id TEXT NOT NULL UNIQUE,"
         " name TEXT NOT NULL, coin BIGINT NOT NULL DEFAULT 0, time_played BIGINT NOT NULL DEFAULT 0,"
         " time_current BIGINT NOT NULL DEFAULT 0, best_round BIGINT NOT NULL DEFAULT -1,"
         " best_round_time BIGINT NOT NULL DEFAULT 0, best_round_created BIGINT NOT NULL DEFAULT 0,"
         " created_at BIGINT NOT NULL)"},
        // The progress ranking and a player's rank read this index in order.
        {101, "CREATE INDEX game_players_progress ON game_players (best_round DESC, best_round_time, id)", ""},
        {102,
         "CREATE TABLE game_login_tickets (ticket_hash TEXT PRIMARY KEY,"
         " player_id BIGINT NOT NULL REFERENCES game_players (id), expires_at BIGINT NOT NULL)",
         ""},
        {103, "CREATE INDEX game_login_tickets_expiry ON game_login_tickets (expires_at)", ""},
        {104, "CREATE TABLE game_files (path TEXT PRIMARY KEY, content BLOB NOT NULL, updated_at BIGINT NOT NULL)",
         "CREATE TABLE game_files (path TEXT PRIMARY KEY, content BYTEA NOT NULL, updated_at BIGINT NOT NULL)"},
        {105,
         "CREATE TABLE game_scores (player_id BIGINT NOT NULL REFERENCES game_players (id), round BIGINT NOT NULL,"
         " time_play BIGINT NOT NULL, time_create BIGINT NOT NULL, PRIMARY KEY (player_id, round))",
         ""},
        // The top of one round comes straight from this index, without visiting the table.
        {106, "CREATE INDEX game_scores_round_time ON game_scores (round, time_play, player_id, time_create)", ""},
        {107,
         "CREATE TABLE game_login_failures (address TEXT PRIMARY KEY, failures BIGINT NOT NULL,"
         " last_failure BIGINT NOT NULL)",
         ""},
        // Expired counts are swept by this index.
        {108, "CREATE INDEX game_login_failures_expiry ON game_login_failures (last_failure)", ""},
        {109, RankCounts::tableSql(), ""},
        // Times past the longest round could only come through the socket, which did not cap
        // them; they are brought to the cap, where the counts can hold them.
        {110,
         "UPDATE game_scores SET time_play = 604800 WHERE time_play > 604800;"
         " UPDATE game_players SET best_round_time = 604800 WHERE best_round_time > 604800",
         ""},
        {111, RankCounts::fillSql(), ""},
        // Socket logins now take turns in the counts every kind of login shares.
        {112, "DROP TABLE game_login_failures", ""},
        // The coins a player gained in its current budget window, and when that began.
        {113,
         "ALTER TABLE game_players ADD COLUMN coin_window_start BIGINT NOT NULL DEFAULT 0;"
         " ALTER TABLE game_players ADD COLUMN coin_window_gained BIGINT NOT NULL DEFAULT 0",
         ""},
    };
    static const std::vector<Migration> withLoginAttempts = [] {
        std::vector<Migration> all = steps;
        all.insert(all.end(), LoginAttempts::migrations().begin(), LoginAttempts::migrations().end());
        return all;
    }();
    return withLoginAttempts;
}

// One statement both finds and makes the player. The UNIQUE fb_id lets two first logins at once
// end up on the same row, and RETURNING hands back that row whether it was inserted or updated. A
// returning player keeps coins, times and created_at; only the name is replaced.
std::optional<PlayerRecord> GameStore::playerForFacebook(const FacebookIdentity& identity) {
    // An empty id must never become a player: friendsRanking pads its lookups with empty ids and
    // would list that player for everyone.
    if (identity.id.empty()) return std::nullopt;
    const SqlResult result =
        database_.query(std::string("INSERT INTO game_players (fb_id, name, created_at) VALUES (?, ?, ?)"
                                    " ON CONFLICT (fb_id) DO UPDATE SET name = excluded.name RETURNING ") +
                            kPlayerColumns,
                        // The name is shown to every other player: nothing in it may hide or reorder text.
                        {identity.id, showableName(identity.name), clock_()});
    if (!result || result.rows.empty()) return std::nullopt;
    return playerFrom(result.rows.front());
}

std::optional<PlayerRecord> GameStore::player(std::int64_t id) {
    const SqlResult result =
        database_.query(std::string("SELECT ") + kPlayerColumns + " FROM game_players WHERE id = ?", {id});
    if (!result || result.rows.empty()) return std::nullopt;
    return playerFrom(result.rows.front());
}

// The caller gets the ticket only once its digest is stored. Issued at second 1000, it expires at
// 87400: playerForTicket refuses it from that second on, and the cleanup here uses the same
// border.
std::optional<std::string> GameStore::issueTicket(std::int64_t playerId) {
    const std::int64_t now = clock_();
    std::string ticket = newSecretToken();
    // Delete and insert succeed or fail together, so a failed insert does not cost the player the
    // ticket still in use.
    const bool stored = database_.transaction([&] {
        // Expired tickets go as new ones come, so the table stays as small as the live ones; and
        // a new ticket retires the player's older ones, so a ticket that leaked dies at the next login.
        return database_.query("DELETE FROM game_login_tickets WHERE expires_at <= ? OR player_id = ?",
                               {now, playerId}) &&
            database_.query("INSERT INTO game_login_tickets (ticket_hash, player_id, expires_at) VALUES (?, ?, ?)",
                            {secretTokenDigest(ticket), playerId, now + kTicketLifetimeSeconds});
    });
    if (!stored) return std::nullopt;
    return ticket;
}

// The digest must be made by the same function as in issueTicket or no ticket would match. Expired
// rows stay until some later ticket is issued, so the expiry has to be checked here too.
std::optional<std::int64_t> GameStore::playerForTicket(const std::string& ticket) {
    if (ticket.empty()) return std::nullopt;
    const SqlResult result =
        database_.query("SELECT player_id FROM game_login_tickets WHERE ticket_hash = ? AND expires_at > ?",
                        {secretTokenDigest(ticket), clock_()});
    if (!result || result.rows.empty()) return std::nullopt;
    return result.rows.front().integer(0);
}

// A path holds one content: saving again replaces it whole, along with its time.
bool GameStore::saveFile(const std::string& path, const Blob& content) {
    return static_cast<bool>(database_.query(
        "INSERT INTO game_files (path, content, updated_at) VALUES (?, ?, ?)"
        " ON CONFLICT (path) DO UPDATE SET content = excluded.content, updated_at = excluded.updated_at",
        {path, content, clock_()}));
}

// A path never saved and a failed query both give nullopt; the caller cannot tell them apart.
std::optional<Blob> GameStore::loadFile(const std::string& path) {
    const SqlResult result = database_.query("SELECT content FROM game_files WHERE path = ?", {path});
    if (!result || result.rows.empty()) return std::nullopt;
    return result.rows.front().blob(0);
}

// A better time moves the player within the round's board, and within the progress boards if it
// also improves the furthest round. With a best of round 3 in 90 seconds, a first time of 200 in
// round 5 adds 200 to round board 5, takes 90 off progress board 3 and adds 200 to progress board
// 5.
ScoreOutcome GameStore::submitScore(std::int64_t playerId, int round, std::int64_t timePlay) {
    // Both ends of the rounds and the longest time itself are accepted; a time of 0 is not.
    if (round < kFirstRound || round > kLastRound || timePlay <= 0 || timePlay > kLongestPlaySeconds)
        return ScoreOutcome::Refused;
    const std::int64_t now = clock_();
    const std::int64_t round64 = round;
    ScoreOutcome outcome = ScoreOutcome::NotBetter;
    // The transaction reports only false, for an unknown player as for a database failure. This
    // flag carries the difference out, so the caller gets Refused for the one and Failed for the
    // other.
    bool unknownPlayer = false;
    const bool recorded = database_.transaction([&] {
        // The player's row first: on PostgreSQL its lock takes two submissions of one player in
        // turn, so each sees the other's best and the counts move once per change.
        const SqlResult furthest =
            database_.query(database_.kind() == DatabaseKind::PostgreSQL
                                ? "SELECT best_round, best_round_time FROM game_players WHERE id = ? FOR UPDATE"
                                : "SELECT best_round, best_round_time FROM game_players WHERE id = ?",
                            {playerId});
        if (!furthest) return false;
        if (furthest.rows.empty()) {
            unknownPlayer = true;
            return false;
        }
        const SqlResult earlier =
            database_.query("SELECT time_play FROM game_scores WHERE player_id = ? AND round = ?", {playerId, round64});
        if (!earlier) return false;
        const std::optional<std::int64_t> before =
            earlier.rows.empty() ? std::nullopt : std::optional(earlier.rows.front().integer(0));
        // An equal time is not better, so the earlier time_create stays. Returning true ends the
        // transaction normally with outcome still NotBetter.
        if (before && *before <= timePlay) return true;
        if (!database_.query("INSERT INTO game_scores (player_id, round, time_play, time_create) VALUES (?, ?, ?, ?)"
                             " ON CONFLICT (player_id, round) DO UPDATE SET time_play = excluded.time_play,"
                             " time_create = excluded.time_create",
                             {playerId, round64, timePlay, now}))
            return false;
        // move only collects changes in memory; nothing reaches the table until apply. Without an
        // earlier time there is nothing to take off, and the player is just added.
        RankCounts counts(database_);
        counts.move(RankCounts::roundBoard(round), before, timePlay);
        const std::int64_t bestRound = furthest.rows.front().integer(0);
        const std::int64_t bestTime = furthest.rows.front().integer(1);
        // A better time in a round before the furthest one changes only that round's board: with a
        // best of round 7, a new time in round 4 stops here.
        if (bestRound < round64 || (bestRound == round64 && bestTime > timePlay)) {
            if (!database_.query(
                    "UPDATE game_players SET best_round = ?, best_round_time = ?, best_round_created = ? WHERE id = ?",
                    {round64, timePlay, now, playerId}))
                return false;
            // Before the first score best_round is -1 and the player stands on no progress board,
            // so there is nothing to subtract.
            if (bestRound >= 0) counts.move(RankCounts::progressBoard(int(bestRound)), bestTime, std::nullopt);
            counts.move(RankCounts::progressBoard(round), std::nullopt, timePlay);
        }
        outcome = ScoreOutcome::NewBest;
        // The counts must be written inside this transaction, or they would drift from the scores
        // they sum up. If apply fails, recorded is false and the NewBest set above is never
        // returned.
        return counts.apply();
    });
    if (recorded) return outcome;
    return unknownPlayer ? ScoreOutcome::Refused : ScoreOutcome::Failed;
}

// Equal times go by player id, the same tie rule roundRankOf counts with.
std::vector<RankingEntry> GameStore::roundRanking(int round, std::size_t limit) {
    return rankingFrom(database_.query(
        "SELECT s.player_id, p.fb_id, p.name, s.round, s.time_play, s.time_create FROM game_scores s"
        " JOIN game_players p ON p.id = s.player_id WHERE s.round = ? ORDER BY s.time_play, s.player_id LIMIT ?",
        {static_cast<std::int64_t>(round), static_cast<std::int64_t>(limit)}));
}

// Players without a score are left out by best_round >= 0. The sort order is that of the
// game_players_progress index and of rankOf.
std::vector<RankingEntry> GameStore::progressRanking(std::size_t limit) {
    return rankingFrom(database_.query(
        "SELECT id, fb_id, name, best_round, best_round_time, best_round_created FROM game_players"
        " WHERE best_round >= 0 ORDER BY best_round DESC, best_round_time, id LIMIT ?",
        {static_cast<std::int64_t>(limit)}));
}

// Looks the ids up slice by slice and ranks the players found. 120 different ids take three
// queries: 50, 50, and 20 with 30 empty ids behind them. Ids without a player or without a score
// simply add no entry.
std::vector<RankingEntry> GameStore::friendsRanking(const std::vector<std::string>& facebookIds,
                                                    std::size_t limit) {
    static const std::string lookup = [] {
        std::string sql =
            "SELECT id, fb_id, name, best_round, best_round_time, best_round_created FROM game_players"
            " WHERE best_round >= 0 AND fb_id IN (?";
        for (std::size_t i = 1; i < kFacebookIdsPerLookup; ++i) sql += ", ?";
        return sql + ")";
    }();
    std::vector<std::string> ids = facebookIds;
    std::sort(ids.begin(), ids.end());
    // Repeated ids must go before slicing: the same id in two slices would list its player twice.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<RankingEntry> entries;
    for (std::size_t first = 0; first < ids.size(); first += kFacebookIdsPerLookup) {
        std::vector<SqlValue> slice;
        // Runs past the end of ids on purpose in the last slice, to fill every placeholder of the
        // statement.
        for (std::size_t i = first; i < first + kFacebookIdsPerLookup; ++i)
            slice.emplace_back(i < ids.size() ? ids[i] : std::string());
        const std::vector<RankingEntry> found = rankingFrom(database_.query(lookup, slice));
        entries.insert(entries.end(), found.begin(), found.end());
    }
    // Slices come back unordered and know nothing of each other, so sorting and the limit have to
    // wait until all are in.
    std::sort(entries.begin(), entries.end(), ranksBefore);
    if (entries.size() > limit) entries.resize(limit);
    return entries;
}

// Adds up everyone ahead: players whose furthest round is later, those faster in the same round,
// and those with an equal time and a lower id. With 40, 7 and 2 of them the rank is 40 + 7 + 2 + 1
// = 50.
std::int64_t GameStore::rankOf(std::int64_t playerId) {
    const SqlResult own =
        database_.query("SELECT best_round, best_round_time FROM game_players WHERE id = ?", {playerId});
    if (!own || own.rows.empty() || own.rows.front().integer(0) < 0) return 0;
    const int round = static_cast<int>(own.rows.front().integer(0));
    const std::int64_t time = own.rows.front().integer(1);
    std::vector<std::int64_t> further;
    // After the last round this list is empty and players() sums to 0. From round 0 it holds 13
    // boards, within the 14 that players() accepts; more rounds would need that limit raised.
    for (int later = round + 1; later <= kLastRound; ++later) further.push_back(RankCounts::progressBoard(later));
    RankCounts counts(database_);
    const auto ahead = counts.players(further);
    // Counts strictly lower times, so ties are left for the next query. A time of 90 is 64 + 16 +
    // 8 + 2, so it sums four spans: 0 to 63, 64 to 79, 80 to 87, and 88 to 89.
    const auto faster = counts.faster(RankCounts::progressBoard(round), time);
    // Those of the same round and the same second go by id: an index range of that second only.
    const SqlResult tied =
        database_.query("SELECT COUNT(*) FROM game_players WHERE best_round = ? AND best_round_time = ? AND id < ?",
                        {std::int64_t{round}, time, playerId});
    // If one part is missing the answer is 0, since a partial sum would show too good a rank.
    if (!ahead || !faster || !tied || tied.rows.empty()) return 0;
    return *ahead + *faster + tied.rows.front().integer(0) + 1;
}

// The sum of rankOf without the later rounds, taken from the round's own board. Three faster
// players and one with an equal time and a lower id give 5. A round the player has no time in ends
// at the first query with 0.
std::int64_t GameStore::roundRankOf(std::int64_t playerId, int round)
{
    const SqlResult own = database_.query("SELECT time_play FROM game_scores WHERE player_id = ? AND round = ?",
                                          {playerId, std::int64_t{round}});
    if (!own || own.rows.empty()) return 0;
    const std::int64_t time = own.rows.front().integer(0);
    const auto faster = RankCounts(database_).faster(RankCounts::roundBoard(round), time);
    const SqlResult tied =
        database_.query("SELECT COUNT(*) FROM game_scores WHERE round = ? AND time_play = ? AND player_id < ?",
                        {std::int64_t{round}, time, playerId});
    if (!faster || !tied || tied.rows.empty()) return 0;
    return *faster + tied.rows.front().integer(0) + 1;
}

// Overwrites both times with what is passed, even if lower. False means either a failed query or
// no such player.
bool GameStore::updatePlayTimes(std::int64_t playerId, std::int64_t timePlayed, std::int64_t timeCurrent) {
    const SqlResult result = database_.query("UPDATE game_players SET time_played = ?, time_current = ? WHERE id = ?",
                                             {timePlayed, timeCurrent, playerId});
    return result && result.changedRows == 1;
}

// Balance and budget are tested in the WHERE of the update itself, so a refused change leaves the
// row as it was. With 4900 gained in the window, 100 more passes and 101 does not. A gain above
// 5000 at once fails even in a fresh window.
std::optional<std::int64_t> GameStore::addCoin(std::int64_t playerId, std::int64_t delta, bool* overBudget)
{
    const std::int64_t now = clock_();
    // A window that began at 1000 is over at 4600, when this value reaches 1000. The next accepted
    // change then starts a new window at its own time, even if it only spends.
    const std::int64_t windowOver = now - kCoinBudgetSeconds;
    // Spending counts as a gain of 0: it neither uses up the budget nor gives any back. In the
    // update below every CASE reads the row's old coin_window_start, so all of them agree on
    // whether the window is over. The values are bound by position, which is why windowOver and
    // gain repeat.
    const std::int64_t gain = std::max<std::int64_t>(delta, 0);
    // One statement, so parallel requests cannot each find the budget unspent.
    const SqlResult result = database_.query(
        "UPDATE game_players SET coin = coin + ?,"
        " coin_window_start = CASE WHEN coin_window_start <= ? THEN ? ELSE coin_window_start END,"
        " coin_window_gained = CASE WHEN coin_window_start <= ? THEN ? ELSE coin_window_gained + ? END"
        " WHERE id = ? AND coin + ? >= 0"
        " AND CASE WHEN coin_window_start <= ? THEN ? ELSE coin_window_gained + ? END <= ? RETURNING coin",
        {delta, windowOver, now, windowOver, gain, gain, playerId, delta, windowOver, gain, gain, kCoinBudget});
    if (!result) return std::nullopt;
    if (!result.rows.empty()) return result.rows.front().integer(0);
    // No row came back, so the change was refused. overBudget is written only on this path; after
    // success or a failed update it keeps the caller's value, which should therefore start as
    // false.
    if (overBudget) {
        const SqlResult why = database_.query("SELECT coin + ? >= 0 FROM game_players WHERE id = ?", {delta, playerId});
        *overBudget = why && !why.rows.empty() && why.rows.front().integer(0) == 1;
    }
    return std::nullopt;
}

}  // namespace server
