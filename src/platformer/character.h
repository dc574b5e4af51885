#pragma once
// The hero, Norrik: a node whose content size is its collision box (both ends inclusive), the
// movement state the rules of hero_motion read and write, and the poses that show it. Level
// objects act on the hero only through these fields, each of which names its writers below.
#include <functional>

#include "engine/scene/node.h"
#include "engine/sprites/sprite.h"
#include "platformer/frame_cycle.h"

// Which side of the hero a wall or a push is on. The trace prints the number, so the values stay.
enum class Side : int { NONE = 0, LEFT = 1, RIGHT = 2 };

class Character : public engine::Node {
public:
    static constexpr int kGroundFrames = 6; // frames
    static constexpr int kDeathFrames = 70; // frames the death countdown runs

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

    // The movement state is public because the rules and the level objects share it; who writes
    // which field is kept to this list, so a change to one rule knows whom it meets.

    // Written by the movement rules (hero_motion) and by jump(), stand() and death() here. Level
    // objects that stop or throw the hero set speedX (solid blocks, planks, spikes, arrow pads, the exit);
    // the session eases speedY while the hero is dead; a rising plank refreshes groundCounter.
    float speedX = 0; // points per frame
    float speedY = 0; // points per frame, y up
    int groundCounter = 0; // frames left of counting as standing
    Side pushDirection = Side::NONE;
    Side wallContact = Side::NONE; // a sticky wall touched this frame
    Side wallSide = Side::NONE;    // the last sticky wall touched
    int wallFrame = 0;             // the session frame of that touch; 0 before any
    int slowSteps = 0;             // points of a step in deep snow still to walk
    int slowRise = 0;              // points of a rise in deep snow still to climb
    engine::Vec2 previousPosition;

    // Set by the level objects for one frame; the movement rules use and clear them.
    int carryX = 0; // points: a moving plank's sideways step (RailPlank)
    int carryY = 0; // points: a rising or sinking plank's step (LiftPlank)
    int extraLift = 0; // points: springboards and slopes (Springboard, Slope)
    bool inSlowArea = false; // DeepSnowArea
    bool inSlipArea = false; // IceArea
    bool inJumpArea = false; // AirJumpArea

    // Owned by the hero itself (setFace, death, the dust trail).
    bool facingRight = true;
    bool dead = false;
    float trailDistance = 0; // points moved since the last dust puff

    // The session counts the death down; the exit (ExitPipe) takes control away and gives it back.
    int deathCountdown = kDeathFrames;
    bool control = true;

private:
    engine::RefPtr<engine::Sprite> createS(const char* name);
    engine::RefPtr<FrameCycle> makeAnimation(const char* pattern, int first, int last);
    void hideAll();

    std::function<void()> onDeath_;
    engine::Node* holder_ = nullptr;
    engine::RefPtr<FrameCycle> standAni_;
    engine::RefPtr<FrameCycle> runAni_;
    engine::RefPtr<FrameCycle> jumpAni_;
    engine::RefPtr<FrameCycle> climbAni_;
    engine::Sprite* stillRun_ = nullptr;
    engine::Sprite* fail_ = nullptr;
    unsigned runSound_ = 0;
    bool runPlaying_ = false;
    unsigned stickSound_ = 0;
    bool stickPlaying_ = false;
};
