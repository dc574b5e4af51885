#include "app/login_attempts.h"

#include <algorithm>

namespace server {

namespace {

// Another process may change a count between our read and our write; it is read again.
constexpr int kRaces = 16;

} // namespace

const std::vector<Migration>& LoginAttempts::migrations()
{
    static const std::vector<Migration> steps = {
        {300,
         "CREATE TABLE login_attempts (attempt_key TEXT PRIMARY KEY, turns BIGINT NOT NULL,"
         " last_turn_ms BIGINT NOT NULL)",
         ""},
        // Quiet keys are swept by this index.
        {301, "CREATE INDEX login_attempts_last_turn ON login_attempts (last_turn_ms)", ""},
    };
    return steps;
}

std::int64_t LoginAttempts::wallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

LoginAttempts::LoginAttempts(Database& database, LoginAttemptPolicy policy, Clock clock)
        : database_(database), policy_(policy), clock_(std::move(clock))
{}

std::chrono::milliseconds LoginAttempts::waitAfter(std::int64_t turns) const
{
    const std::int64_t over = turns - policy_.freeTurns;
    if (over < 0) return std::chrono::milliseconds(0);
    auto wait = policy_.firstWait;
    for (std::int64_t i = 0; i < over && wait < policy_.longestWait; ++i) wait *= 2;
    return std::min(wait, policy_.longestWait);
}

std::optional<std::chrono::milliseconds> LoginAttempts::take(std::vector<std::string> keys)
{
    // One order for every process, so two logins never wait on each other's rows in a circle.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const std::int64_t now = clock_();
    std::chrono::milliseconds wait{0};
    bool failed = false;
    database_.transaction([&] {
        if (!database_.query("DELETE FROM login_attempts WHERE last_turn_ms <= ?", {now - policy_.forgetAfter.count()}))
            return !(failed = true);
        for (const std::string& key : keys) {
            std::chrono::milliseconds keyWait{0};
            const Turn turn = takeOne(key, now, keyWait);
            if (turn == Turn::Failed) return !(failed = true);
            wait = std::max(wait, keyWait);
        }
        // A turn refused on one key takes none on the others.
        return wait.count() == 0;
    });
    if (failed) return std::nullopt;
    return wait;
}

LoginAttempts::Turn LoginAttempts::takeOne(const std::string& key, std::int64_t now, std::chrono::milliseconds& wait)
{
    for (int race = 0; race < kRaces; ++race) {
        const SqlResult counted =
            database_.query("SELECT turns, last_turn_ms FROM login_attempts WHERE attempt_key = ?", {key});
        if (!counted) return Turn::Failed;
        if (counted.rows.empty()) {
            const SqlResult inserted =
                database_.query("INSERT INTO login_attempts (attempt_key, turns, last_turn_ms) VALUES (?, 1, ?)"
                                " ON CONFLICT (attempt_key) DO NOTHING",
                                {key, now});
            if (!inserted) return Turn::Failed;
            if (inserted.changedRows == 1) return Turn::Taken;
            continue;
        }
        const std::int64_t turns = counted.rows.front().integer(0);
        const std::int64_t last = counted.rows.front().integer(1);
        const std::int64_t due = last + waitAfter(turns).count();
        if (now < due) {
            wait = std::chrono::milliseconds(due - now);
            return Turn::Refused;
        }
        // Only if nobody took a turn meanwhile; otherwise the new count is read again.
        const SqlResult taken =
            database_.query("UPDATE login_attempts SET turns = ?, last_turn_ms = ? WHERE attempt_key = ? AND turns = ?"
                            " AND last_turn_ms = ?",
                            {turns + 1, std::max(now, last), key, turns, last});
        if (!taken) return Turn::Failed;
        if (taken.changedRows == 1) return Turn::Taken;
    }
    // Always outrun: as good as a refusal for this login, which tries again after a moment.
    wait = policy_.firstWait;
    return Turn::Refused;
}

bool LoginAttempts::giveBack(const std::vector<std::string>& keys)
{
    return database_.transaction([&] {
        for (const std::string& key : keys)
            if (!database_.query("UPDATE login_attempts SET turns = turns - 1 WHERE attempt_key = ? AND turns > 0",
                                 {key}))
                return false;
        return true;
    });
}

} // namespace server
