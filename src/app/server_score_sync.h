#pragma once
// Best times of the round map sent to the game server, where the ranking board reads them. A time
// finished while the player is not logged in to the game server waits for the next login, in this
// run or a later one (kept in the writable directory as "waiting_scores.json"), and goes then.
// Each time goes with the score record that tells the players online.
#include <cstdint>
#include <vector>

#include "core/notification_manager.h"

class ServerScoreSync : public NotificationListener {
public:
    struct Score {
        int round = 0;
        int64_t seconds = 0;
    };

    static constexpr const char* kWaitingFile = "waiting_scores.json";
    // Times kept for the next login; the oldest go first when there are more.
    static constexpr size_t kMostWaiting = 50;

    ServerScoreSync();

    void submit(int round, int64_t seconds);
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override;

    const std::vector<Score>& getWaiting() const { return waiting_; }

private:
    static bool canSend();
    static void send(const Score& score);
    void loadWaiting();
    void saveWaiting() const;

    std::vector<Score> waiting_;
};
