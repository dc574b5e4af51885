#pragma once
// The hero's movement rules, one call per frame: speeds from the input, the jump, gravity, then
// the vertical and horizontal steps against the tile grid. Kept apart from drawing so that a
// frame sequence can be checked point by point.
#include <cstdint>

class Character;

// What the movement needs from the level session.
class HeroWorld {
public:
    virtual ~HeroWorld() = default;
    virtual int tileSize() const = 0;
    // The collision view of the map (-1 is empty).
    virtual int8_t collisionId(int x, int y) const = 0;
    // The head hit this tile from below.
    virtual void breakTile(int x, int y) = 0;
    virtual void collectCoins() = 0;
    // Live objects act after the speeds are decided and before the hero moves.
    virtual void beforeCharMove() = 0;
    virtual void playJumpSound(bool small) = 0;
    virtual void setJumpMarkerShown(bool shown) = 0;
};

// The session's input state that the rules read and change.
struct HeroInput {
    static constexpr int kNoTouch = -1;
    bool left = false;  // left pressed marker visible
    bool right = false; // right pressed marker visible
    int frame = 0;      // the session's frame counter
    int jumpKeyFrame = -100;
    int jumpTouch = kNoTouch;     // the finger claimed as a jump request
    int usedJumpTouch = kNoTouch; // the finger whose jump already happened
};

namespace hero_motion {

constexpr float kAcceleration = 0.3f;
constexpr float kSlipAcceleration = 0.1f;
constexpr int kMaxSpeed = 5;
constexpr int kSlipMaxSpeed = 6;
constexpr float kGravity = 0.4f;
constexpr float kSlowGravity = 0.1f;
constexpr float kMaxFall = -8;
constexpr float kJumpSpeed = 8;
constexpr float kHopSpeed = 3;
constexpr float kKickSpeed = 5;
constexpr float kWallSlideSpeed = -1.5f;
constexpr float kSlowAreaMaxFall = -4;
constexpr int kGroundFrames = 6;
constexpr int kWallKickFrames = 7;
constexpr int kJumpKeyFrames = 7;
constexpr int kCornerSlip = 12;
constexpr float kGroundProbe = 0.4f;

struct Heading {
    bool left = false;
    bool right = false;
};

// One frame of the living hero.
void updateCharacter(Character& hero, HeroWorld& world, HeroInput& input);
// The horizontal step; returns the heading it used.
Heading moveVx(Character& hero, HeroWorld& world, const HeroInput& input);
// The held directions, or towards a sticky wall touched on the last frame when nothing is held.
Heading headingOf(const Character& hero, const HeroInput& input);

} // namespace hero_motion
