#pragma once
// A booster pad: stepping into it flings the hero up, down, left or right, once per visit.
#include "engine/sprites/sprite.h"
#include "platformer/level_object.h"

class BoosterPad : public LevelObject {
public:
    static constexpr int kUp = 1;
    static constexpr int kDown = 2;
    static constexpr int kLeft = 3;
    static constexpr int kRight = 4;
    static constexpr float kUpSpeed = 10.5f; // points per frame
    static constexpr float kDownSpeed = -9.7f; // points per frame
    static constexpr float kSideSpeed = 15; // points per frame

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    // Before the hero moves, so the fling takes effect in this very step.
    void updateBeforeCharMove(LevelSession* session) override;
    void updateEnd(LevelSession*) override {}
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    void setDirection(int direction) { direction_ = direction; }
    int getDirection() const { return direction_; }
    bool isArmed() const { return armed_; }
    engine::Sprite* getPicture() const { return picture_; }
    // A brighter copy of the pad flashes out on the side it throws towards.
    void effectJump();

private:
    engine::Sprite* picture_ = nullptr;
    int direction_ = kUp;
    bool armed_ = true;
};
