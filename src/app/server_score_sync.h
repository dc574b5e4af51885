#pragma once
// Best times of the round map sent to the game server, where the ranking board reads them. A time
// finished while the player is not logged in to the game server waits, in memory, for the next
// login and goes then. Each time goes with the score record that tells the players online.
#include <cstdint>
#include <vector>

#include "app/notification_manager.h"

class ServerScoreSync : public NotificationListener {
public:
    struct Score {
        int round = 0;
        int64_t seconds = 0;
    };

    ServerScoreSync();

    void submit(int round, int64_t seconds);
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override;

    const std::vector<Score>& getWaiting() const { return waiting_; }

private:
    static bool canSend();
    static void send(const Score& score);

    std::vector<Score> waiting_;
};
