#pragma once
// The snow troll: walks one point a frame, turns at walls and at ledges marked with the
// invisible passable id, walks off any other ledge and falls. Landed on from above it dies and
// bounces the hero; any other touch kills the hero. Blocks or rocks that come into it crush it.
#include "engine/sprites/sprite.h"
#include "platformer/frame_cycle.h"
#include "platformer/level_object.h"
#include "platformer/one_shot_animation.h"

class MapData;

class Stompo : public LevelObject {
public:
    static constexpr float kWidth = 30; // points
    static constexpr float kHeight = 50; // points
    static constexpr float kBounceSpeed = 8.5f; // points per frame, for the hero landing on it
    static constexpr float kDeathSeconds = 0.3f; // seconds of the death animation

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession* session) override;
    void updateEnd(LevelSession* session) override;
    // Direction, x and y.
    void saveStatus(base::Data* data) override;
    void loadStatus(base::Data* data) override;

    engine::RefPtr<engine::Sprite> createSprite(const char* frameName);
    void death() { removed = true; }
    // The squash played once where the walker died.
    void animationDeath();

    int getDirection() const { return direction_; }
    void setDirection(int direction) { direction_ = direction; }
    OneShotAnimation* getDeathAnimation() const { return deathAnimation_.get(); }

private:
    bool occupied(const MapData& map, int x, int y) const;
    void dieHere();

    int fallSpeed_ = -3;
    int direction_ = 1;
    int groundCounter_ = 1;
    engine::RefPtr<FrameCycle> walkAnimation_;
    std::vector<engine::Sprite*> walkFrames_;
    engine::RefPtr<OneShotAnimation> deathAnimation_;
};
