#pragma once
// The hero, Norrik: a node whose content size is its collision box (both ends inclusive), the
// movement state the rules of hero_motion read and write, and the poses that show it. Level
// objects act on the hero only through these fields.
#include <functional>

#include "engine/scene/node.h"
#include "engine/sprites/sprite.h"
#include "platformer/animation_drimo.h"

class Character : public engine::Node {
public:
    static constexpr int kGroundFrames = 6;
    static constexpr int kDeathFrames = 70;

    Character();
    ~Character() override;

    // Sets the box and builds the poses; the session uses 26 x 53 points.
    bool initWith(const engine::Size& box);
    // Chooses this frame's pose from the held directions.
    // Spelling kept: the level session calls it so every frame.
    void disPlayAnimation(bool left, bool right);
    void playSoundRun();
    void pauseSoundRun();
    void playSoundStick();
    void pauseSoundStick();
    void pauseSounds()
    {
        pauseSoundRun();
        pauseSoundStick();
    }
    // A dust puff behind the boots, or on the wall side while sliding.
    void updateKhoi(bool wallSlide);

    void jump(float speed);
    void stand();
    // The head hit a ceiling.
    // Spelling kept: the blocks, platforms and thorns that stop the hero from below call it so.
    void colitionOnTop();
    void death();
    // 1 faces right, anything else left.
    void setFace(int face);

    // Called once by death(), for the sound and the banner.
    void setOnDeath(std::function<void()> onDeath) { onDeath_ = std::move(onDeath); }

    float speedX = 0;
    float speedY = 0;
    int groundCounter = 0;
    int pushDirection = 0;
    bool facingRight = true;
    bool dead = false;
    int deathCountdown = kDeathFrames;
    bool control = true;
    engine::Vec2 previousPosition;
    int carryX = 0;
    int carryY = 0;
    int extraLift = 0;
    int slowSteps = 0;
    int slowRise = 0;
    int wallContact = 0;
    int wallSide = 0;
    int wallFrame = 0;
    bool inSlowArea = false;
    bool inSlipArea = false;
    bool inJumpArea = false;
    float trailDistance = 0;

private:
    engine::RefPtr<engine::Sprite> createS(const char* name);
    engine::RefPtr<AnimationDrimo> makeAnimation(const char* pattern, int first, int last);
    void hideAll();

    std::function<void()> onDeath_;
    engine::Node* holder_ = nullptr;
    engine::RefPtr<AnimationDrimo> standAni_;
    engine::RefPtr<AnimationDrimo> runAni_;
    engine::RefPtr<AnimationDrimo> jumpAni_;
    engine::RefPtr<AnimationDrimo> climbAni_;
    engine::Sprite* stillRun_ = nullptr;
    engine::Sprite* fail_ = nullptr;
    unsigned runSound_ = 0;
    bool runPlaying_ = false;
    unsigned stickSound_ = 0;
    bool stickPlaying_ = false;
};
