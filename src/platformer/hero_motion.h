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

// Speeds in points per frame (y up), counters in frames, lengths in points: the rules run once
// per frame, sixty frames a second.
constexpr float kAcceleration = 0.3f; // points per frame, gained each frame
constexpr float kSlipAcceleration = 0.1f; // the same on ice
constexpr int kMaxSpeed = 5; // points per frame
constexpr int kSlipMaxSpeed = 6; // points per frame, on ice
constexpr float kGravity = 0.4f; // points per frame, lost each frame
constexpr float kSlowGravity = 0.1f; // the same while falling in deep snow
constexpr float kMaxFall = -8; // points per frame (negative is down)
constexpr float kJumpSpeed = 8; // points per frame, upwards
constexpr float kHopSpeed = 3; // points per frame: the hop of both directions held
constexpr float kKickSpeed = 5; // points per frame, sideways off a sticky wall
constexpr float kWallSlideSpeed = -1.5f; // points per frame down a sticky wall
constexpr float kSlowAreaMaxFall = -4; // points per frame, in deep snow
constexpr int kGroundFrames = 6; // frames the hero still counts as standing after leaving the ground
constexpr int kWallKickFrames = 7; // frames after a sticky wall that a jump still kicks off it
constexpr int kJumpKeyFrames = 7; // frames a jump key pressed in the air is remembered
constexpr int kCornerSlip = 12; // points a ceiling corner may overlap the head and still be slipped past
constexpr float kGroundProbe = 0.4f; // points below the feet where ground is looked for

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
