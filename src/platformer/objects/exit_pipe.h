#pragma once
// The exit: a solid pipe the hero walks onto; it walks to the middle, sinks in, and either comes
// out at the linked tile of the same map or ends the round towards the linked map.
#include "platformer/level_object.h"

class ExitPipe : public LevelObject {
public:
    static constexpr int kWaiting = 1;
    static constexpr int kCentering = 2;
    static constexpr int kSinking = 3;
    static constexpr int kArrived = 4;

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    void setMode(int mode) { mode_ = mode; }
    // The link leads to another place of the same map.
    bool isSameMap() const { return classFlag != 0; }
    int getState() const { return state_; }
    int getRound() const { return round_; }

    void fillTile(LevelSession* session);
    void clearTile(LevelSession* session);
    void moveToCenter(LevelSession* session);
    void failDown(LevelSession* session);
    void goToNextRound();
    // The online game's own submission: the time to the score endpoint (a new record shows the
    // banner) and the score record over the socket, then on to the next map whatever the answer.
    void processSubmitToServer();
    void restart() { state_ = kWaiting; }

private:
    int state_ = kWaiting;
    int mode_ = 1;
    int round_ = 0;
    LevelSession* session_ = nullptr;
};
