// The ranking board's queries on a big SQLite game store: the top 100 of one round, the
// progress ranking and one player's rank, with a million score rows (14 rounds of ~71,000
// players). Prints p50 and p99 per query.
//
//   build/bench/ranking_bench [score rows] [queries per kind]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/game_store.h"
#include "storage/database.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double p50Ms = 0;
    double p99Ms = 0;
};

// Times each call on its own and sorts the times, so a percentile is an element of the list: with
// 2000 queries p50 is element 1000 and p99 element 1980. Nothing is averaged or interpolated.
Figures measure(int queries, const std::function<void(int)>& query) {
    std::vector<double> ms;
    ms.reserve(queries);
    for (int i = 0; i < queries; ++i) {
        const auto start = Clock::now();
        query(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

// Gives each player a run of rounds from 0 upwards until the rows are used up, and returns false
// at the first insert that fails. The player count is rounded up: a million rows over 14 rounds
// make 71,429 players, of whom the last gets the 8 rows left.
bool fill(server::Database& db, long rows) {
    const int rounds = server::GameStore::kLastRound - server::GameStore::kFirstRound + 1;
    const long players = (rows + rounds - 1) / rounds;
    // The fixed seed repeats the same data from run to run, so figures can be compared.
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> seconds(20, 3600);
    return db.transaction([&] {
        long left = rows;
        for (long p = 1; p <= players; ++p) {
            // Index of the player's last round; for the last player it is limited by the rows
            // left.
            const int reached = std::min<long>(rounds, left) - 1;
            const int bestTime = seconds(random);
            if (!db.query("INSERT INTO game_players (id, fb_id, name, best_round, best_round_time, best_round_created,"
                          " created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                          {std::int64_t{p}, "fb" + std::to_string(p), "Player " + std::to_string(p),
                           std::int64_t{reached}, std::int64_t{bestTime}, std::int64_t{1'800'000'000},
                           std::int64_t{1'800'000'000}}))
                return false;
            for (int round = 0; round <= reached; ++round, --left) {
                if (!db.query("INSERT INTO game_scores (player_id, round, time_play, time_create) VALUES (?, ?, ?, ?)",
                              {std::int64_t{p}, std::int64_t{round}, std::int64_t{seconds(random)},
                               std::int64_t{1'800'000'000}}))
                    return false;
            }
        }
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const int queries = argc > 2 ? std::atoi(argv[2]) : 2000;
    // mkdtemp writes the unique suffix over the X letters in place, hence the writable string.
    std::string folder = (std::filesystem::temp_directory_path() / "norrik-ranking-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;

    std::string error;
    auto db = server::openDatabase("", folder, error);
    if (!db || !db->migrate(server::GameStore::migrations(), error)) {
        std::fprintf(stderr, "ranking_bench: %s\n", error.c_str());
        return 1;
    }
    const auto filling = Clock::now();
    if (!fill(*db, rows)) {
        std::fprintf(stderr, "ranking_bench: filling the store failed\n");
        return 1;
    }
    std::printf("%ld score rows written in %.1f s\n", rows,
                std::chrono::duration<double>(Clock::now() - filling).count());

    server::GameStore store(*db, server::systemSeconds);
    // Rounds are counted from 0 here, so i % rounds goes through 0 to kLastRound.
    const int rounds = server::GameStore::kLastRound + 1;
    // Takes something from every result and is printed at the end, so the results are used.
    std::size_t seen = 0;
    const Figures round = measure(queries, [&](int i) { seen += store.roundRanking(i % rounds).size(); });
    const Figures progress = measure(queries, [&](int) { seen += store.progressRanking().size(); });
    // Steps of 37 spread the lookups over ids within 1 to 70000, which all exist with the default
    // row count. A rank above 0 adds one to seen.
    const Figures rank = measure(queries, [&](int i) { seen += store.rankOf(1 + i * 37 % 70000) > 0; });
    // Runs a tenth of the queries. The 300 ids of one call are distinct, because f * 211 stays
    // below 70000, and building their strings is part of the measured time.
    const Figures friends = measure(queries / 10, [&](int i) {
        std::vector<std::string> ids;
        for (int f = 0; f < 300; ++f) ids.push_back("fb" + std::to_string(1 + (i * 997 + f * 211) % 70000));
        seen += store.friendsRanking(ids).size();
    });
    std::printf("top 100 of one round        p50 %.3f ms  p99 %.3f ms\n", round.p50Ms, round.p99Ms);
    std::printf("top 100 by progress         p50 %.3f ms  p99 %.3f ms\n", progress.p50Ms, progress.p99Ms);
    std::printf("one player's rank           p50 %.3f ms  p99 %.3f ms\n", rank.p50Ms, rank.p99Ms);
    std::printf("friends ranking of 300 ids  p50 %.3f ms  p99 %.3f ms\n", friends.p50Ms, friends.p99Ms);
    std::printf("(%zu rows read)\n", seen);

    // The database is released before its folder is deleted; the error code keeps a failed removal
    // from throwing.
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
