#pragma once
// A plank on a brass rail that runs to and fro over the tiles of its entry, one point a frame,
// carrying whoever stands on it. It is not tile-aligned, so it resolves the hero against its own
// box; it stops beside the hero instead of shoving him.
#include <array>

#include "engine/sprites/sprite.h"
#include "platformer/level_object.h"

class RailPlank : public LevelObject {
public:
    static constexpr float kWidth = 120; // points
    static constexpr float kHeight = 20; // points

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession* session) override;
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    // Restarts the gears turning the way the plank now runs.
    void refreshItem();
    float getSpeed() const { return speed_; }
    const std::array<engine::Sprite*, 3>& getGears() const { return gears_; }

protected:
    // Degrees per second the gears turn while the speed is positive.
    virtual float gearTurn() const { return 120; }

    float speed_ = 1;
    float lastPosition_ = 0;

private:
    std::array<engine::Sprite*, 3> gears_{};
};
