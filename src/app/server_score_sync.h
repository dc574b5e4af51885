#pragma once
// Best times of the round map sent to the game server, where the ranking board reads them. Every
// time waits in the writable directory ("waiting_scores.json") from the moment it is finished
// until the server has acknowledged it: one finished while the player is not logged in, while the
// line is down or being opened again, or that the server failed to take, goes at the next login
// or reconnection, in this run or a later one. Each time goes with the score record that tells
// the players online.
#include <cstdint>
#include <vector>

#include "core/notification_manager.h"
#include "engine/scene/node.h"

class ServerScoreSync : public NotificationListener {
public:
    struct Score {
        int round = 0;
        int64_t seconds = 0;
        bool sending = false; // its request is out and not answered yet; not kept in the file
    };

    static constexpr const char* kWaitingFile = "waiting_scores.json";
    // Times kept for the next login; the oldest go first when there are more.
    static constexpr size_t kMostWaiting = 50;

    ServerScoreSync();

    void submit(int round, int64_t seconds);
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override;

    const std::vector<Score>& getWaiting() const { return waiting_; }

private:
    // Logged in, on a line that is up, with the player's data loaded.
    bool canSend() const;
    void sendWaiting();
    void send(Score& score);
    void acknowledged(int round, int64_t seconds);
    void loadWaiting();
    void saveWaiting() const;

    std::vector<Score> waiting_;
    // Followed from the login notices: the player's name stays while the line is down and being
    // opened again, so being logged in says nothing about the line.
    bool sessionUp_ = false;
    // Holds the answers' trackers: answers arriving after this object has gone are dropped.
    engine::RefPtr<engine::Node> anchor_;
};
