#pragma once
// The hero, Norrik: a node whose content size is its collision box (both ends inclusive), the
// movement state the rules of hero_motion read and write, and the poses that show it. Level
// objects act on the hero only through these fields.
#include <functional>

#include "engine/node.h"

class Character : public engine::Node {
public:
    static constexpr int kGroundFrames = 6;
    static constexpr int kDeathFrames = 70;

    // Sets the box; the session uses 26 x 53 points.
    bool initWith(const engine::Size& box);

    void jump(float speed);
    void stand();
    // The head hit a ceiling.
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
    std::function<void()> onDeath_;
};
