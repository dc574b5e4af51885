// The ranking board's queries on a big game store: the top 100 of one round, the progress
// ranking, one player's place in a round and in the progress ranking, and a friends board,
// with ten million score rows (a million players who each got seven to fourteen rounds far).
// Runs on a fresh SQLite file, and on PostgreSQL too when NORRIK_BENCH_POSTGRES names an empty
// database (postgresql://...), whose game tables it then drops. Prints p50 and p99 per query.
//
//   build/bench/ranking_bench [players] [queries per kind]
//
// The rows are written as a database from before the rank counts, which the last schema steps
// then count: the upgrade a live server goes through, at full size.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/game_store.h"
#include "storage/database.h"

namespace {

using Clock = std::chrono::steady_clock;
// The last schema step before the rank counts.
constexpr int kBeforeRankCounts = 108;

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

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool run(server::Database& db, const std::string& sql, std::int64_t players)
{
    const server::SqlResult result =
        db.query(sql, players > 0 ? std::vector<server::SqlValue>{players} : std::vector<server::SqlValue>{});
    if (!result) std::fprintf(stderr, "ranking_bench: %s\n", result.error.c_str());
    return static_cast<bool>(result);
}

// Player p got 7 + p % 8 rounds far (0 … its furthest), each in 20 s to an hour.
bool fill(server::Database& db, std::int64_t players)
{
    const bool postgresql = db.kind() == server::DatabaseKind::PostgreSQL;
    const std::string ids = postgresql ? "generate_series(1, ?) AS n(x)" : "ids";
    const std::string withIds =
        postgresql ? "" : "WITH RECURSIVE ids(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM ids WHERE x < ?) ";
    const std::string randomTime = postgresql ? "20 + floor(random() * 3580)::bigint" : "20 + abs(random()) % 3580";
    const std::string text = postgresql ? "x::text" : "x";
    return db.transaction([&] {
        return run(db,
                   withIds +
                       "INSERT INTO game_players (id, fb_id, name, best_round, best_round_time, best_round_created,"
                       " created_at) SELECT x, 'fb' || " +
                       text + ", 'Player ' || " + text + ", 6 + x % 8, 0, 1800000000, 1800000000 FROM " + ids,
                   players) &&
            run(db,
                "INSERT INTO game_scores (player_id, round, time_play, time_create) SELECT p.id, r.round, " +
                    randomTime +
                    ", 1800000000 FROM game_players p JOIN (SELECT 0 AS round UNION ALL SELECT 1 UNION ALL"
                    " SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6"
                    " UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9 UNION ALL SELECT 10 UNION ALL"
                    " SELECT 11 UNION ALL SELECT 12 UNION ALL SELECT 13) r ON r.round <= p.best_round",
                0) &&
            run(db,
                "UPDATE game_players SET best_round_time = (SELECT s.time_play FROM game_scores s"
                " WHERE s.player_id = game_players.id AND s.round = game_players.best_round)",
                0);
    });
}

bool bench(const std::string& kind, std::unique_ptr<server::Database> db, std::int64_t players, int queries)
{
    std::string error;
    std::vector<server::Migration> before;
    for (const server::Migration& step : server::GameStore::migrations())
        if (step.version <= kBeforeRankCounts) before.push_back(step);
    if (!db->migrate(before, error)) {
        std::fprintf(stderr, "ranking_bench: %s\n", error.c_str());
        return false;
    }
    auto start = Clock::now();
    if (!fill(*db, players)) return false;
    const std::int64_t rows = db->query("SELECT COUNT(*) FROM game_scores").rows.at(0).integer(0);
    std::printf("%s: %lld score rows of %lld players written in %.1f s\n", kind.c_str(), static_cast<long long>(rows),
                static_cast<long long>(players), secondsSince(start));
    start = Clock::now();
    if (!db->migrate(server::GameStore::migrations(), error)) {
        std::fprintf(stderr, "ranking_bench: %s\n", error.c_str());
        return false;
    }
    std::printf("%s: rank counts built from them in %.1f s\n", kind.c_str(), secondsSince(start));

    server::GameStore store(*db, server::systemSeconds);
    const int rounds = server::GameStore::kLastRound + 1;
    std::mt19937_64 random(2027);
    const auto anyPlayer = [&] { return static_cast<std::int64_t>(1 + random() % players); };
    std::size_t seen = 0;
    const Figures round = measure(queries, [&](int i) { seen += store.roundRanking(i % rounds).size(); });
    const Figures progress = measure(queries, [&](int) { seen += store.progressRanking().size(); });
    const Figures rank = measure(queries, [&](int) { seen += store.rankOf(anyPlayer()) > 0; });
    const Figures roundRank = measure(queries, [&](int i) { seen += store.roundRankOf(anyPlayer(), i % 7) > 0; });
    const Figures friends = measure(queries / 10, [&](int) {
        std::vector<std::string> ids;
        for (int f = 0; f < 300; ++f) ids.push_back("fb" + std::to_string(anyPlayer()));
        seen += store.friendsRanking(ids).size();
    });
    // A new best moves the counts: what a submission costs now.
    const Figures submit = measure(queries, [&](int i) {
        seen += store.submitScore(anyPlayer(), i % rounds, 10 + i % 3000) == server::ScoreOutcome::NewBest;
    });
    std::printf("%s: top 100 of one round          p50 %.3f ms  p99 %.3f ms\n", kind.c_str(), round.p50Ms, round.p99Ms);
    std::printf("%s: top 100 by progress           p50 %.3f ms  p99 %.3f ms\n", kind.c_str(), progress.p50Ms,
                progress.p99Ms);
    std::printf("%s: one player's progress rank    p50 %.3f ms  p99 %.3f ms\n", kind.c_str(), rank.p50Ms, rank.p99Ms);
    std::printf("%s: one player's place in a round p50 %.3f ms  p99 %.3f ms\n", kind.c_str(), roundRank.p50Ms,
                roundRank.p99Ms);
    std::printf("%s: friends ranking of 300 ids    p50 %.3f ms  p99 %.3f ms\n", kind.c_str(), friends.p50Ms,
                friends.p99Ms);
    std::printf("%s: a score submitted             p50 %.3f ms  p99 %.3f ms\n", kind.c_str(), submit.p50Ms,
                submit.p99Ms);
    std::printf("%s: (%zu rows read)\n", kind.c_str(), seen);
    return true;
}

void dropGameTables(server::Database& db)
{
    for (const char* table :
         {"game_rank_counts", "game_login_failures", "game_scores", "game_files", "game_login_tickets", "game_players"})
        db.query(std::string("DROP TABLE IF EXISTS ") + table);
    db.query("DELETE FROM schema_migrations WHERE version >= 100 AND version < 200");
}

} // namespace

int main(int argc, char** argv)
{
    const std::int64_t players = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const int queries = argc > 2 ? std::atoi(argv[2]) : 2000;
    if (players < 1 || queries < 10) {
        std::fprintf(stderr, "usage: ranking_bench [players] [queries per kind, at least 10]\n");
        return 2;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "norrik-ranking-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;

    std::string error;
    bool ok = true;
    if (auto db = server::openDatabase("", folder, error)) {
        ok = bench("SQLite", std::move(db), players, queries);
    } else {
        std::fprintf(stderr, "ranking_bench: %s\n", error.c_str());
        ok = false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    if (const char* postgres = std::getenv("NORRIK_BENCH_POSTGRES"); ok && postgres && *postgres) {
        auto db = server::openDatabase(postgres, folder, error);
        if (!db) {
            std::fprintf(stderr, "ranking_bench: %s\n", error.c_str());
            return 1;
        }
        ok = bench("PostgreSQL", std::move(db), players, queries);
        dropGameTables(*server::openDatabase(postgres, folder, error));
    }
    return ok ? 0 : 1;
}
