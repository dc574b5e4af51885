#pragma once
// Places in a ranking without counting the rows ahead: for each board (a round, or the players
// who got furthest to one round) the database keeps how many players have a time in each
// power-of-two span of seconds, at every span size from 1 s up to all of them. Any "faster than
// t" is then a sum of at most one span per size, about twenty point reads, however many play;
// a new best changes about twenty counts. The counts live beside the scores and change in the
// same transaction, so every server process on the database reads the same places.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/database.h"

namespace server {

class RankCounts {
public:
    // Times run from 1 s to just under 2^kTimeBits s (the longest round is far shorter).
    static constexpr int kTimeBits = 20;
    static constexpr std::int64_t kLongestTime = (std::int64_t{1} << kTimeBits) - 1;

    // The board of one round's best times, and that of the players whose furthest round it is.
    static std::int64_t roundBoard(int round) { return round; }
    static std::int64_t progressBoard(int round) { return 100 + round; }

    // The schema step that makes the table, and the statements that fill it from the scores
    // and the players' furthest rounds already stored.
    static std::string tableSql();
    static std::string fillSql();

    explicit RankCounts(Database& database) : database_(database) {}

    // A player's time on board changes from `from` to `to` (nullopt: not on the board). Kept
    // until apply.
    void move(std::int64_t board, std::optional<std::int64_t> from, std::optional<std::int64_t> to);
    // Writes the changes, in one order for every process, so writers never deadlock. Call it
    // inside the transaction that changes the scores.
    bool apply();

    // How many players on board have a time below `time`; nullopt when the database failed.
    std::optional<std::int64_t> faster(std::int64_t board, std::int64_t time);
    // How many players are on the boards named.
    std::optional<std::int64_t> players(const std::vector<std::int64_t>& boards);

private:
    Database& database_;
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> changes_;
};

} // namespace server
