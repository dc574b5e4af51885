#pragma once
// A slope or curved ground whose solid shape is the mask picture named by its catalogue entry,
// one pixel per point. The hero walks up and down it pixel by pixel, is carried onto it from
// flat ground beside its foot and stays on it going downhill; its box is solid from below.
#include "engine/sprites/sprite.h"
#include "platformer/level_object.h"
#include "platformer/objects/cache_line_map.h"

class Slope : public LevelObject {
public:
    ~Slope() override;

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    // Before the hero moves: turns this frame's step into a lift onto, up or down the surface.
    void updateBeforeCharMove(LevelSession* session) override;
    void updateEnd(LevelSession*) override {}
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    // One foot's step from `from` to `to` against the mask; the reaches widen the box sideways so
    // the left foot still counts while the body overlaps the box.
    void processWith(LevelSession* session, const engine::Vec2& from, const engine::Vec2& to, int dx, float leftReach,
                     float rightReach, bool isRightFoot);

    CacheLineMap* getMask() const { return mask_; }
    engine::Sprite* getPicture() const { return picture_; }

private:
    int climbFrom(int mx, int my) const;
    int descendFrom(int mx, int my) const;
    bool reaches(const engine::Vec2& point, float leftReach, float rightReach) const;
    float clampIntoBox(float x) const;

    CacheLineMap* mask_ = nullptr;
    engine::Sprite* picture_ = nullptr;
};
