#pragma once
// The bat: hovers at home facing the hero, wakes when he enters its watch area, and after 50
// frames dashes once in a straight line at the point where he was, rests, and flies home. Landed
// on from above it dies, except in the middle of its dash, when touching it always kills.
#include "engine/sprites/sprite.h"
#include "platformer/frame_cycle.h"
#include "platformer/level_object.h"

class Character;

class Bat : public LevelObject {
public:
    static constexpr float kSize = 39; // points
    static constexpr float kHalf = 19.5f; // points
    static constexpr int kHovering = 0;
    static constexpr int kWaking = 1;
    static constexpr int kSwooping = 2;
    static constexpr int kResting = 3;
    static constexpr int kReturning = 4;
    static constexpr int kHasKilled = 5;
    static constexpr int kWakeFrames = 50; // frames
    static constexpr int kSwoopSteps = 30; // frames from the start of the swoop to its end
    static constexpr int kRestFrames = 50; // frames
    static constexpr float kBounceSpeed = 8.5f; // points per frame, for the hero landing on it

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    engine::RefPtr<engine::Sprite> createSprite(const char* frameName);
    // Turns the body to face the point, tilted towards it by the factor (0 keeps it level).
    void setRotateTo(const engine::Vec2& point, float factor);
    // One step of at most `step` points per axis towards (x, y); false once already there.
    bool moveTo(float x, float y, float step);
    void death() { removed = true; }

    int getState() const { return state_; }
    int getSwoopStep() const { return swoopStep_; }
    engine::Node* getBody() const { return body_; }
    engine::Sprite* getAttackPicture() const { return attack_; }
    engine::Sprite* getDiePicture() const { return die_.get(); }

private:
    void showDeath(const Character& hero);

    engine::Node* body_ = nullptr;
    engine::RefPtr<FrameCycle> idle_;
    engine::RefPtr<FrameCycle> alert_;
    engine::Sprite* attack_ = nullptr;
    engine::RefPtr<engine::Sprite> die_;
    int state_ = kHovering;
    int wakeCountdown_ = 0;
    int swoopStep_ = 0;
    int restCountdown_ = 0;
    engine::Vec2 swoopStart_;
    engine::Vec2 swoopTarget_;
    engine::Vec2 swoopDelta_;
};
