#pragma once
// Slows down whoever guesses passwords or login tickets, with counts every server process on
// the database shares. Each login takes a turn for its address and for the name it tries, both
// at once or neither: a few turns are free, then each must wait twice as long after the last
// as the one before, up to a ceiling. A turn is counted before the guess is checked, so
// parallel guesses cannot slip past the count; a guess that was right gives its turn back, so
// a player's own logins cost nothing, but it never wipes the failures before it. Only a quiet
// spell forgives them.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace server {

struct LoginAttemptPolicy {
    int freeTurns = 3;
    std::chrono::milliseconds firstWait{500};
    std::chrono::milliseconds longestWait{10000};
    std::chrono::milliseconds forgetAfter{std::chrono::minutes(10)};
};

class LoginAttempts {
public:
    // Milliseconds since the epoch: the processes sharing the counts share this clock.
    using Clock = std::function<std::int64_t()>;

    // Schema steps 300 to 399: the counts every kind of login shares.
    static const std::vector<Migration>& migrations();
    static std::int64_t wallClockMs();

    LoginAttempts(Database& database, LoginAttemptPolicy policy, Clock clock = wallClockMs);

    // Takes a turn for every key ("game-address:192.0.2.7", "account-name:ann"): zero when the
    // login may be checked now, else how long until a turn, having counted nothing. Nullopt
    // when the database failed.
    std::optional<std::chrono::milliseconds> take(std::vector<std::string> keys);
    // The login that took these turns was right.
    bool giveBack(const std::vector<std::string>& keys);

    // The wait a key with that many counted turns has after its last one.
    std::chrono::milliseconds waitAfter(std::int64_t turns) const;

private:
    enum class Turn { Taken, Refused, Failed };
    Turn takeOne(const std::string& key, std::int64_t now, std::chrono::milliseconds& wait);

    Database& database_;
    LoginAttemptPolicy policy_;
    Clock clock_;
};

} // namespace server
