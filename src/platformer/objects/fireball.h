#pragma once
// A fireball that runs back and forth along its track (the placed object's length), flickering;
// touching it kills. A track of one cell keeps the flame where it was placed.
#include "engine/sprites/sprite.h"
#include "platformer/level_object.h"

class Fireball : public LevelObject {
public:
    static constexpr float kSize = 20; // points
    static constexpr float kSpeed = 2; // points per frame
    static constexpr int kFlickerFrames = 6; // frames

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession* session) override;
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    void setSpeed(float speed) { speed_ = speed; }
    float getSpeed() const { return speed_; }
    void setVertical(bool vertical) { vertical_ = vertical; }
    bool isVertical() const { return vertical_; }
    engine::Sprite* getPicture() const { return picture_; }

private:
    void move(int sizeTile);
    void flicker();

    engine::Sprite* picture_ = nullptr;
    int flickerCountdown_ = kFlickerFrames;
    float speed_ = kSpeed;
    bool vertical_ = true;
};
