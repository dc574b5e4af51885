#pragma once
// A thin ice ledge: stepped on from above it flashes, bears the hero for 30 frames while it
// fades over the last ones, and is gone for the rest of the session.
#include "engine/sprites/sprite.h"
#include "platformer/level_object.h"

class FragileLedge : public LevelObject {
public:
    static constexpr int kIntact = -1;
    static constexpr int kBearingFrames = 30; // frames it bears the hero
    static constexpr int kFadeFrames = 10; // frames of those it fades in

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    int getCountdown() const { return countdown_; }
    engine::Sprite* getPicture() const { return picture_; }

private:
    int countdown_ = kIntact;
    engine::Sprite* picture_ = nullptr;
};
