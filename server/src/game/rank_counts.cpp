#include "game/rank_counts.h"

#include <algorithm>

namespace server {

namespace {

constexpr int kLevels = RankCounts::kTimeBits + 1;
// The span of `level` holding time t: level in the high bits, the span's index in the low ones.
constexpr std::int64_t kLevelStride = std::int64_t{1} << (RankCounts::kTimeBits + 1);
// Pads the point lookups to one statement shape; no span has it.
constexpr std::int64_t kNoSpan = -1;
constexpr std::size_t kMostBoards = 14;

std::int64_t span(int level, std::int64_t index) { return level * kLevelStride + index; }

std::int64_t clampedTime(std::int64_t time) { return std::clamp<std::int64_t>(time, 0, RankCounts::kLongestTime); }

std::string placeholders(std::size_t count)
{
    std::string text = "?";
    for (std::size_t i = 1; i < count; ++i) text += ", ?";
    return text;
}

} // namespace

std::string RankCounts::tableSql()
{
    return "CREATE TABLE game_rank_counts (board BIGINT NOT NULL, span BIGINT NOT NULL, players BIGINT NOT NULL,"
           " PRIMARY KEY (board, span))";
}

std::string RankCounts::fillSql()
{
    std::string sql;
    for (int level = 0; level < kLevels; ++level) {
        const auto spanOf = [level](const std::string& time) {
            return std::to_string(level) + " * " + std::to_string(kLevelStride) + " + (" + time + " >> " +
                std::to_string(level) + ")";
        };
        sql += "INSERT INTO game_rank_counts (board, span, players) SELECT round, " + spanOf("time_play") +
            ", COUNT(*) FROM game_scores GROUP BY round, " + spanOf("time_play") + ";\n";
        sql += "INSERT INTO game_rank_counts (board, span, players) SELECT 100 + best_round, " +
            spanOf("best_round_time") + ", COUNT(*) FROM game_players WHERE best_round >= 0 GROUP BY best_round, " +
            spanOf("best_round_time") + ";\n";
    }
    return sql;
}

void RankCounts::move(std::int64_t board, std::optional<std::int64_t> from, std::optional<std::int64_t> to)
{
    for (int level = 0; level < kLevels; ++level) {
        if (from) changes_[{board, span(level, clampedTime(*from) >> level)}] -= 1;
        if (to) changes_[{board, span(level, clampedTime(*to) >> level)}] += 1;
    }
}

bool RankCounts::apply()
{
    // The map is ordered by board and span, which is the one order every writer takes.
    for (const auto& [key, change] : changes_) {
        if (change == 0) continue;
        if (!database_.query(
                "INSERT INTO game_rank_counts (board, span, players) VALUES (?, ?, ?)"
                " ON CONFLICT (board, span) DO UPDATE SET players = game_rank_counts.players + excluded.players",
                {key.first, key.second, change}))
            return false;
    }
    changes_.clear();
    return true;
}

std::optional<std::int64_t> RankCounts::faster(std::int64_t board, std::int64_t time)
{
    static const std::string sql =
        "SELECT CAST(COALESCE(SUM(players), 0) AS BIGINT) FROM game_rank_counts WHERE board = ? AND span IN (" +
        placeholders(kLevels) + ")";
    // [0, t) is the union of one span per set bit of t: the span at that level just below t's.
    const std::int64_t t = clampedTime(time);
    std::vector<SqlValue> values{board};
    for (int level = 0; level < kLevels; ++level)
        values.emplace_back((t >> level) & 1 ? span(level, (t >> level) - 1) : kNoSpan);
    const SqlResult result = database_.query(sql, values);
    if (!result || result.rows.empty()) return std::nullopt;
    return result.rows.front().integer(0);
}

std::optional<std::int64_t> RankCounts::players(const std::vector<std::int64_t>& boards)
{
    static const std::string sql =
        "SELECT CAST(COALESCE(SUM(players), 0) AS BIGINT) FROM game_rank_counts WHERE span = ? AND board IN (" +
        placeholders(kMostBoards) + ")";
    if (boards.size() > kMostBoards) return std::nullopt;
    // The widest span holds every time of its board.
    std::vector<SqlValue> values{span(kTimeBits, 0)};
    for (std::size_t i = 0; i < kMostBoards; ++i) values.emplace_back(i < boards.size() ? boards[i] : kNoSpan);
    const SqlResult result = database_.query(sql, values);
    if (!result || result.rows.empty()) return std::nullopt;
    return result.rows.front().integer(0);
}

} // namespace server
